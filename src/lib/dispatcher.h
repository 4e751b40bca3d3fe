// Routes one page call to its command: a few commands are answered in place,
// every other one runs as a task whose blocking work goes to the blocking pool.
#pragma once

#include <memory>

#include "lib/app_state.h"
#include "lib/channel.h"
#include "lib/services.h"

namespace vintra {

struct AppState;  // the four shared state objects (lib/app_state.h)

// FileSession (no file, id counter 0), StartupProject (from the first
// argument), ClipboardSession, PixelSources (empty slot, id counter 0) —
// created in this order.
std::unique_ptr<AppState> make_app_state(int argc, char** argv);

struct CommandContext {
  AppState* state;
  HostServices services;
};

// Returns false for an unknown name (the host then fails the call with
// "Command <name> not found"). Otherwise the reply handle is called exactly
// once, from any thread, possibly later.
bool invoke_handler(Request request, ReplyHandle reply, CommandContext& context);

}  // namespace vintra
