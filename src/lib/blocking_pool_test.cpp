#include "lib/blocking_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <system_error>
#include <vector>
#include <thread>

namespace vintra {
namespace {

using namespace std::chrono_literals;

// A job blocked in a dialog must not hold up the next command: the pool
// starts another thread rather than queueing behind it.
TEST(BlockingPool, BlockedJobDoesNotStallTheNext) {
  BlockingPool pool(4);
  std::promise<void> second_ran;
  std::future<void> second_done = second_ran.get_future();
  std::promise<bool> first_result;
  pool.submit([&](uint64_t) { first_result.set_value(second_done.wait_for(5s) == std::future_status::ready); });
  pool.submit([&](uint64_t) { second_ran.set_value(); });
  EXPECT_TRUE(first_result.get_future().get());
}

TEST(BlockingPool, QueuesBeyondItsCapAndRunsEverything) {
  std::atomic<int> ran{0};
  std::atomic<int> running{0};
  std::atomic<int> most_at_once{0};
  {
    BlockingPool pool(2);
    for (int i = 0; i < 40; ++i) {
      pool.submit([&](uint64_t) {
        const int now = ++running;
        int seen = most_at_once.load();
        while (now > seen && !most_at_once.compare_exchange_weak(seen, now)) {
        }
        std::this_thread::sleep_for(1ms);
        --running;
        ++ran;
      });
    }
  }  // the destructor runs what is queued
  EXPECT_EQ(ran.load(), 40);
  EXPECT_LE(most_at_once.load(), 2);
}

TEST(BlockingPool, IdleThreadsLeave) {
  BlockingPool pool(4, 20ms);
  std::promise<void> done;
  pool.submit([&](uint64_t) { done.set_value(); });
  done.get_future().wait();
  for (int i = 0; i < 200 && pool.thread_count() > 0; ++i) std::this_thread::sleep_for(5ms);
  EXPECT_EQ(pool.thread_count(), 0u);

  // A later job gets a fresh thread.
  std::promise<uint64_t> number;
  pool.submit([&](uint64_t n) { number.set_value(n); });
  EXPECT_EQ(number.get_future().get(), 2u);
}

// With no thread to be had the job is dropped unrun; its call still gets one
// answer, naming the job by the number it was queued under.
TEST(BlockingPool, ACommandDroppedBeforeItRunsAnswersUnderItsNumber) {
  BlockingPool pool(2, 10s, [](std::function<void()>) {
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  });
  for (const char* expected : {"job 1 was cancelled", "job 2 was cancelled"}) {
    std::vector<Reply> answers;
    bool ran = false;
    run_command_task(
        pool, [&ran] {
          ran = true;
          return Reply::null();
        },
        [&answers](Reply reply) { answers.push_back(std::move(reply)); });
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].kind, Reply::Kind::Failure);
    EXPECT_EQ(answers[0].data, expected);
    EXPECT_FALSE(ran);
  }
}

}  // namespace
}  // namespace vintra
