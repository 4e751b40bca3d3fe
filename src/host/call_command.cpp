/*
 * Hands a request to the command table and turns a thrown exception or an unknown name into a
 * failure reply. `reply_on_main` wraps a delivery function in a shared OneAnswer: the first answer
 * is posted to the main thread, and later answers are ignored.
 */
#include "host/call_command.h"

#include <atomic>
#include <exception>
#include <memory>

#include "host/host.h"
#include "host/main_thread.h"
#include "lib/dispatcher.h"

namespace vintra::host {
namespace {

class OneAnswer {
 public:
  explicit OneAnswer(std::function<void(Reply)> deliver) : deliver_(std::move(deliver)) {}
  OneAnswer(const OneAnswer&) = delete;
  OneAnswer& operator=(const OneAnswer&) = delete;
  // A handle dropped unanswered sends this failure. After a real answer, the flag makes it do
  // nothing.
  ~OneAnswer() { answer(Reply::failure("The command ended without an answer")); }

  void answer(Reply reply) {
    // The atomic exchange lets exactly one caller through, whichever thread it runs on.
    if (answered_.exchange(true)) return;
    post_to_main([deliver = std::move(deliver_), reply = std::move(reply)]() mutable { deliver(std::move(reply)); });
  }

 private:
  std::function<void(Reply)> deliver_;
  std::atomic<bool> answered_{false};
};

}  // namespace

ReplyHandle reply_on_main(std::function<void(Reply)> deliver) {
  auto call = std::make_shared<OneAnswer>(std::move(deliver));
  return [call](Reply reply) { call->answer(std::move(reply)); };
}

void call_command(Request request, ReplyHandle reply) {
  std::string name = request.command;
  // `reply` is moved into the handler, so this copy is kept to answer a thrown exception or an
  // unhandled name.
  ReplyHandle not_found = reply;
  bool handled = false;
  try {
    handled = invoke_handler(std::move(request), std::move(reply), the_host().command_table, the_host().commands);
  } catch (const std::exception& failure) {
    not_found(Reply::failure(failure.what()));
    return;
  }
  if (!handled) not_found(Reply::failure("Command " + name + " not found"));
}

}  // namespace vintra::host
