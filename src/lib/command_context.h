// What a command's task is handed besides its request: the shared state
// objects and the host's services.
#pragma once

#include "lib/services.h"

namespace vintra {

// The four shared state objects, composed by the program (src/app_state.h).
struct AppState;

struct CommandContext {
  AppState* state;
  HostServices services;
};

}  // namespace vintra
