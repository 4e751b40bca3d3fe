#include "app_state.h"

namespace vintra {

std::shared_ptr<AppState> make_app_state(int argc, char** argv) {
  return std::make_shared<AppState>(startup_path_from_args(argc, argv));
}

}  // namespace vintra
