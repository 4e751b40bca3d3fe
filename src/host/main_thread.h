// Getting work onto the GTK main thread from anywhere.
#pragma once

#include <glib.h>

#include <functional>
#include <future>
#include <type_traits>

namespace vintra::host {

// Called once by the thread that will run the GTK main loop.
void mark_main_thread();
bool on_main_thread();

// Runs `work` on the main thread: now when already there, otherwise queued.
void post_to_main(std::function<void()> work);

// Runs `work` on the main thread and waits for its result. Only for callers
// off the main thread or already on it (then it runs at once).
template <typename Work>
auto run_on_main(Work work) -> std::invoke_result_t<Work> {
  using Result = std::invoke_result_t<Work>;
  if (on_main_thread()) return work();
  auto promise = std::make_shared<std::promise<Result>>();
  auto future = promise->get_future();
  post_to_main([promise, work = std::move(work)]() mutable {
    if constexpr (std::is_void_v<Result>) {
      work();
      promise->set_value();
    } else {
      promise->set_value(work());
    }
  });
  return future.get();
}

// Like run_on_main, for work that finishes later through a callback: `start`
// runs on the main thread and receives the function that completes the wait.
// The main thread itself cannot wait for its own loop: there the answer is
// `refusal` at once.
template <typename Result, typename Start>
Result wait_on_main(Start start, Result refusal) {
  if (on_main_thread()) {
    g_critical("a native service was called on the main thread; it must run in a blocking job");
    return refusal;
  }
  auto promise = std::make_shared<std::promise<Result>>();
  auto future = promise->get_future();
  post_to_main([promise, start = std::move(start)]() mutable {
    start([promise](Result result) { promise->set_value(std::move(result)); });
  });
  return future.get();
}

}  // namespace vintra::host
