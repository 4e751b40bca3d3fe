// A value shared by every window and command, behind its own lock.
//
// A job that throws while it holds the lock may have left the value half
// changed, so the lock is marked broken and stays broken for the rest of the
// process: every later `lock()` answers the object's fixed "unavailable" text
// instead of handing out a value nobody can trust.
#pragma once

#include <atomic>
#include <exception>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include "lib/result.h"

namespace vintra {

template <class T>
class Guarded {
 public:
  class Lock {
   public:
    Lock(Lock&& other) noexcept
        : owner_(std::exchange(other.owner_, nullptr)),
          lock_(std::move(other.lock_)),
          exceptions_on_entry_(other.exceptions_on_entry_) {}
    Lock& operator=(Lock&&) = delete;
    ~Lock() {
      // Unwinding through a held lock means the holder failed half-way.
      if (owner_ && lock_.owns_lock() && std::uncaught_exceptions() > exceptions_on_entry_) {
        owner_->broken_.store(true, std::memory_order_release);
      }
    }

    T& operator*() { return owner_->value_; }
    T* operator->() { return &owner_->value_; }

   private:
    friend class Guarded;
    explicit Lock(Guarded* owner)
        : owner_(owner), lock_(owner->mutex_), exceptions_on_entry_(std::uncaught_exceptions()) {}

    Guarded* owner_;
    std::unique_lock<std::mutex> lock_;
    int exceptions_on_entry_;
  };

  template <class... Args>
  explicit Guarded(std::string unavailable_text, Args&&... args)
      : value_(std::forward<Args>(args)...), unavailable_text_(std::move(unavailable_text)) {}

  Guarded(const Guarded&) = delete;
  Guarded& operator=(const Guarded&) = delete;

  // Waits for the lock; fails with the object's fixed text once it is broken.
  Result<Lock> lock() {
    if (is_broken()) return fail(unavailable_text_);
    Lock held(this);
    // Another holder may have failed while we waited.
    if (is_broken()) return fail(unavailable_text_);
    return held;
  }

  bool is_broken() const { return broken_.load(std::memory_order_acquire); }
  const std::string& unavailable_text() const { return unavailable_text_; }

 private:
  std::mutex mutex_;
  T value_;
  std::string unavailable_text_;
  std::atomic<bool> broken_{false};
};

}  // namespace vintra
