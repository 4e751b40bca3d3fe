#include "host/call_command.h"

#include <exception>

#include "host/host.h"
#include "lib/dispatcher.h"

namespace vintra::host {

void call_command(Request request, ReplyHandle reply) {
  std::string name = request.command;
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
