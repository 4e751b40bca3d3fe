// One page call handed to the command table, from whichever channel it came.
#pragma once

#include <functional>

#include "lib/channel.h"

namespace vintra::host {

// Main thread. The reply handle is called exactly once, from any thread; an
// unknown command is answered "Command <name> not found".
void call_command(Request request, ReplyHandle reply);

// The reply handle of a call whose answer goes back through WebKit. Whatever
// thread answers, `deliver` runs exactly once and on the main thread; a handle
// dropped unanswered delivers a failure. `deliver` releases what it holds of
// WebKit's there, so nothing of WebKit's is referenced or released elsewhere.
ReplyHandle reply_on_main(std::function<void(Reply)> deliver);

}  // namespace vintra::host
