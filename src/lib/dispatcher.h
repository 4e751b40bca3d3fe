// Routes one page call to its command: a few commands are answered in place,
// every other one runs as a task whose blocking work goes to the blocking pool.
#pragma once

#include "lib/channel.h"
#include "lib/command_context.h"
#include "lib/command_table.h"

namespace vintra {

// Returns false for a name the table does not hold (the host then fails the
// call with "Command <name> not found"). Otherwise the reply handle is called
// exactly once, from any thread, possibly later.
bool invoke_handler(Request request, ReplyHandle reply, const CommandTable& table, CommandContext& context);

}  // namespace vintra
