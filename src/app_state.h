// The four objects every window and command shares, one each for the whole
// process. Members are created in the order declared, which is the order the
// commands rely on: file session, startup project, clipboard, pixel sources.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "clipboard/clipboard_session.h"
#include "files/file_session.h"
#include "files/startup_project.h"
#include "pixel_source/pixel_sources.h"

namespace vintra {

struct AppState {
  explicit AppState(std::optional<std::filesystem::path> startup_path)
      : startup_project(std::move(startup_path)) {}

  FileSession file_session;
  StartupProject startup_project;
  ClipboardSession clipboard_session;
  PixelSources pixel_sources;
};

// The state of a run whose program arguments (what the host left of argv)
// are `argc` and `argv`: the startup project comes from the first of them.
std::shared_ptr<AppState> make_app_state(int argc, char** argv);

}  // namespace vintra
