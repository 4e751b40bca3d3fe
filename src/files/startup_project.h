// The project named on the command line, kept until the page asks for it once.
#pragma once

#include <filesystem>
#include <optional>

#include "lib/guarded.h"

namespace vintra {

inline constexpr const char* kStartupStateUnavailable = "Startup state unavailable";

// The first argument after the program's own path, when its extension is
// "vintra" in any letter case; later arguments are ignored.
std::optional<std::filesystem::path> startup_path_from_args(int argc, char** argv);

struct StartupProject {
  explicit StartupProject(std::optional<std::filesystem::path> startup_path)
      : path(kStartupStateUnavailable, std::move(startup_path)) {}
  Guarded<std::optional<std::filesystem::path>> path;
};

}  // namespace vintra
