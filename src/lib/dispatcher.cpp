#include "lib/dispatcher.h"

#include <exception>
#include <utility>

#include "lib/blocking_pool.h"

namespace vintra {

bool invoke_handler(Request request, ReplyHandle reply, const CommandTable& table, CommandContext& context) {
  const CommandEntry* entry = table.find(request.command);
  if (entry == nullptr) return false;

  if (entry->answered_in_place) {
    Reply answer;
    try {
      answer = entry->task(request, context);
    } catch (const std::exception& e) {
      // Only allocation can fail here; the main thread must survive it.
      answer = Reply::failure(e.what());
    }
    reply(std::move(answer));
    return true;
  }

  if (!entry->reads_request) {
    // Nothing will read it: let the body go now rather than with the task.
    Request emptied;
    emptied.command = std::move(request.command);
    emptied.window_label = std::move(request.window_label);
    request = std::move(emptied);
  }
  run_command_task(
      shared_blocking_pool(),
      [task = entry->task, request = std::move(request), context]() mutable { return task(request, context); },
      std::move(reply));
  return true;
}

}  // namespace vintra
