// Start-up of the editor: the application context is built on a thread of its
// own, the brand icon becomes every window's default icon, the shared state
// objects are created, and the desktop host takes over the main thread.
// Fatal failures end the process with status 101 and a line on stderr.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "lib/command_table.h"
#include "lib/front_end.h"
#include "lib/grants.h"

namespace vintra {

struct AppState;

struct DecodedIcon {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4 bytes, rows from the top
};

// Decodes without converting colour type or depth: anything but 8-bit RGBA
// fails with "Brand icon must be 8-bit RGBA"; decoder errors pass unchanged.
std::variant<DecodedIcon, std::string> decode_brand_icon(std::span<const std::uint8_t> png);

// What the build links into the executable.
struct EmbeddedData {
  std::span<const std::uint8_t> manifest;
  std::span<const std::uint8_t> blob;
  std::span<const std::uint8_t> brand_icon_png;
};

struct AppContext {
  EmbeddedFrontEnd front_end;
  std::span<const Grant> grants;
  DecodedIcon default_icon;
};

// Throws when the embedded table cannot be read.
AppContext build_app_context(const EmbeddedData& data);

class DesktopHost {
 public:
  virtual ~DesktopHost() = default;
  // Connects to the display and removes the host's own options from argv, so
  // that what remains is the program's arguments. An error text when it cannot.
  virtual std::optional<std::string> prepare(int& argc, char**& argv) = 0;
  // Opens "main" and runs the event loop until the last window is gone,
  // handing page calls to `commands`. Answers the exit status, or an error
  // text when the host cannot start.
  virtual std::variant<int, std::string> run(AppContext context, const CommandTable& commands, AppState& state) = 0;
};

// What main composes the editor from: its commands, and the shared state they
// work on, made from the program's arguments once the host has taken its own
// options out of argv.
struct Program {
  CommandTable commands;
  std::shared_ptr<AppState> (*make_state)(int argc, char** argv) = nullptr;
};

// Never returns on a fatal failure (exit status 101).
int run(int argc, char** argv, const EmbeddedData& data, const Program& program, DesktopHost& host);

// Writes "<message>: <detail>" (or just the message) to stderr and exits with 101.
[[noreturn]] void fail_start_up(const std::string& message, const std::string& detail = {});

}  // namespace vintra
