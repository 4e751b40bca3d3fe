/*
 * Creates the AppState from the startup path taken from the command line.
 */
#include "lib/app_state.h"

#include "lib/dispatcher.h"

namespace vintra {

std::unique_ptr<AppState> make_app_state(int argc, char** argv) {
  return std::make_unique<AppState>(startup_path_from_args(argc, argv));
}

}  // namespace vintra
