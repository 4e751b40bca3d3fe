// The pool of threads that runs command work: dialogs, file reading and
// writing, encoding, decoding and the clipboard, one job per command call.
//
// The pool grows a thread whenever a job arrives and no thread is idle (up to
// a cap), and idle threads leave after a while. A fixed small pool would let
// two open dialogs and a long encode stall every other command behind them;
// unbounded growth would let a page flood the process with threads.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <utility>

#include "lib/channel.h"

namespace vintra {

class BlockingPool {
 public:
  static constexpr size_t kDefaultMaxThreads = 64;
  static constexpr std::chrono::milliseconds kDefaultIdleTimeout{10'000};

  // Starts a detached thread running `body`; throws std::system_error when the
  // system has no thread to give.
  using ThreadStarter = void (*)(std::function<void()> body);
  static void start_detached_thread(std::function<void()> body);

  explicit BlockingPool(size_t max_threads = kDefaultMaxThreads,
                        std::chrono::milliseconds idle_timeout = kDefaultIdleTimeout,
                        ThreadStarter start_thread = start_detached_thread);
  // Runs every job already queued, then waits for the threads to leave.
  ~BlockingPool();
  BlockingPool(const BlockingPool&) = delete;
  BlockingPool& operator=(const BlockingPool&) = delete;

  // Queues `job`; it is called once on a pool thread with its job number
  // (1, 2, 3 ... in the order of submission). Returns that number. A job that
  // has a `queued(number)` member learns its number as it is queued, before
  // it can be dropped unrun: when no thread at all can be started the job is
  // destroyed and the starter's exception leaves here.
  template <class F>
  uint64_t submit(F&& job) {
    return enqueue(std::make_unique<JobOf<std::decay_t<F>>>(std::forward<F>(job)));
  }

  size_t thread_count() const;

 private:
  struct Job {
    virtual ~Job() = default;
    virtual void queued(uint64_t number) = 0;
    virtual void run(uint64_t number) = 0;
    uint64_t number = 0;
  };
  template <class F>
  struct JobOf final : Job {
    explicit JobOf(F f) : fn(std::move(f)) {}
    void queued(uint64_t n) override {
      if constexpr (requires { fn.queued(n); }) fn.queued(n);
    }
    void run(uint64_t n) override { fn(n); }
    F fn;
  };

  uint64_t enqueue(std::unique_ptr<Job> job);
  void work();

  const size_t max_threads_;
  const std::chrono::milliseconds idle_timeout_;
  const ThreadStarter start_thread_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable all_gone_;
  std::deque<std::unique_ptr<Job>> queue_;
  uint64_t last_number_ = 0;
  size_t threads_ = 0;
  size_t idle_ = 0;
  bool stopping_ = false;
};

// The process-wide pool. It is never destroyed: a job blocked in a dialog
// must not hold up the process's exit.
BlockingPool& shared_blocking_pool();

// The text a job's unexpected failure reaches the page with: it names the
// job's number and quotes the exception's message when there is one.
std::string failed_job_text(uint64_t job_number, std::exception_ptr error);

// Runs `task` as one command call on `pool` and delivers its answer through
// `reply`, exactly once. A task that throws answers `failed_job_text`.
void run_command_task(BlockingPool& pool, std::function<Reply()> task, ReplyHandle reply);

}  // namespace vintra
