#include "lib/blocking_pool.h"

#include <exception>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>

namespace vintra {

void BlockingPool::start_detached_thread(std::function<void()> body) { std::thread(std::move(body)).detach(); }

BlockingPool::BlockingPool(size_t max_threads, std::chrono::milliseconds idle_timeout, ThreadStarter start_thread)
    : max_threads_(max_threads == 0 ? 1 : max_threads), idle_timeout_(idle_timeout), start_thread_(start_thread) {}

BlockingPool::~BlockingPool() {
  std::unique_lock lock(mutex_);
  stopping_ = true;
  wake_.notify_all();
  all_gone_.wait(lock, [&] { return threads_ == 0; });
}

size_t BlockingPool::thread_count() const {
  std::lock_guard lock(mutex_);
  return threads_;
}

uint64_t BlockingPool::enqueue(std::unique_ptr<Job> job) {
  std::unique_lock lock(mutex_);
  const uint64_t number = ++last_number_;
  job->number = number;
  job->queued(number);
  queue_.push_back(std::move(job));
  if (idle_ < queue_.size() && threads_ < max_threads_) {
    ++threads_;
    try {
      start_thread_([this] { work(); });
    } catch (...) {
      --threads_;
      // With no thread at all the job would never run: refuse it loudly.
      if (threads_ == 0) {
        std::unique_ptr<Job> dropped = std::move(queue_.back());
        queue_.pop_back();
        // The dropped job answers its call as it goes: not under the pool's lock.
        lock.unlock();
        dropped.reset();
        throw;
      }
    }
  } else {
    wake_.notify_one();
  }
  return number;
}

void BlockingPool::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (!queue_.empty()) {
      std::unique_ptr<Job> job = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      try {
        job->run(job->number);
        job.reset();
      } catch (...) {
        // A pool thread must outlive any one job; command jobs report their
        // own failures before they get here.
        job.reset();
      }
      lock.lock();
      continue;
    }
    if (stopping_) break;
    ++idle_;
    const bool woken = wake_.wait_for(lock, idle_timeout_, [&] { return stopping_ || !queue_.empty(); });
    --idle_;
    if (!woken) break;
  }
  if (--threads_ == 0) all_gone_.notify_all();
}

BlockingPool& shared_blocking_pool() {
  static BlockingPool* const pool = new BlockingPool();
  return *pool;
}

std::string failed_job_text(uint64_t job_number, std::exception_ptr error) {
  std::string text = "job " + std::to_string(job_number) + " panicked";
  try {
    if (error) std::rethrow_exception(error);
  } catch (const std::exception& e) {
    text += " with message \"";
    text += e.what();
    text += '"';
  } catch (...) {
  }
  return text;
}

namespace {

// Holds the reply handle of one call so that exactly one answer leaves, even
// when the task is dropped without running.
class Responder {
 public:
  explicit Responder(ReplyHandle reply) : reply_(std::move(reply)) {}
  Responder(Responder&& other) noexcept
      : reply_(std::move(other.reply_)), job_number_(other.job_number_) {
    other.reply_ = nullptr;
  }
  Responder& operator=(Responder&&) = delete;
  ~Responder() {
    if (reply_) answer(Reply::failure("job " + std::to_string(job_number_) + " was cancelled"));
  }

  void set_job_number(uint64_t number) { job_number_ = number; }
  void answer(Reply reply) {
    ReplyHandle handle = std::move(reply_);
    reply_ = nullptr;
    if (handle) handle(std::move(reply));
  }

 private:
  ReplyHandle reply_;
  uint64_t job_number_ = 0;
};

// One command call as a pool job. It knows its number from the moment it is
// queued, so that a job dropped before it runs names itself too.
class CommandJob {
 public:
  CommandJob(std::function<Reply()> task, ReplyHandle reply) : task_(std::move(task)), responder_(std::move(reply)) {}

  void queued(uint64_t number) { responder_.set_job_number(number); }

  void operator()(uint64_t number) {
    Reply answer;
    try {
      answer = task_();
    } catch (...) {
      try {
        answer = Reply::failure(failed_job_text(number, std::current_exception()));
      } catch (...) {
        answer = Reply::failure("job failed");
      }
    }
    // The task's captures (request body, images) go before the answer leaves.
    task_ = nullptr;
    responder_.answer(std::move(answer));
  }

 private:
  std::function<Reply()> task_;
  Responder responder_;
};

}  // namespace

void run_command_task(BlockingPool& pool, std::function<Reply()> task, ReplyHandle reply) {
  // When no thread can be started the dropped job has already answered.
  try {
    pool.submit(CommandJob(std::move(task), std::move(reply)));
  } catch (const std::system_error&) {
  }
}

}  // namespace vintra
