#include "lib/dispatcher.h"

namespace vintra {

struct AppState {};

std::unique_ptr<AppState> make_app_state(int, char**) { return std::make_unique<AppState>(); }

bool invoke_handler(Request request, ReplyHandle reply, CommandContext&) {
  reply(Reply::failure(request.command + " is not available yet"));
  return true;
}

}  // namespace vintra
