// One page call handed to the command table, from whichever channel it came.
#pragma once

#include "lib/channel.h"

namespace vintra::host {

// Main thread. The reply handle is called exactly once, from any thread; an
// unknown command is answered "Command <name> not found".
void call_command(Request request, ReplyHandle reply);

}  // namespace vintra::host
