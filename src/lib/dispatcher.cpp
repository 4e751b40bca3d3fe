#include "lib/dispatcher.h"

#include <utility>

#include "lib/blocking_pool.h"
#include "lib/commands.h"

namespace vintra {

bool invoke_handler(Request request, ReplyHandle reply, CommandContext& context) {
  const std::optional<Command> command = match_command(request.command);
  if (!command) return false;

  if (*command == Command::ReleasePixelSource) {
    Reply answer;
    try {
      answer = answer_release_pixel_source(request, context);
    } catch (const std::exception& e) {
      // Only allocation can fail here; the main thread must survive it.
      answer = Reply::failure(e.what());
    }
    reply(std::move(answer));
    return true;
  }

  if (!command_reads_request(*command)) {
    // Nothing will read it: let the body go now rather than with the task.
    Request emptied;
    emptied.command = std::move(request.command);
    emptied.window_label = std::move(request.window_label);
    request = std::move(emptied);
  }
  run_command_task(
      shared_blocking_pool(),
      [task = command_task(*command), request = std::move(request), context]() mutable {
        return task(request, context);
      },
      std::move(reply));
  return true;
}

}  // namespace vintra
