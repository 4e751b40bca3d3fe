#include "unbuilt_commands.h"

#include <cstdint>
#include <string>
#include <vector>

#include "lib/args.h"

namespace vintra {
namespace {

template <Command C>
Reply not_available(Request&, CommandContext&) {
  return Reply::failure(std::string(command_name(C)) + " is not available yet");
}

// Reads one argument; a failure ends the stand-in with the argument error.
#define VINTRA_READ(expr)                             \
  do {                                                \
    auto value = (expr);                              \
    if (!value) return Reply::failure(value.error()); \
  } while (false)

// ---- clipboard ------------------------------------------------------------------

Reply write_clipboard_image(Request& request, CommandContext& context) {
  ArgReader args(request, "write_clipboard_image");
  VINTRA_READ(args.u64("width"));
  VINTRA_READ(args.u64("height"));
  VINTRA_READ(args.bytes("rgba"));
  return not_available<Command::WriteClipboardImage>(request, context);
}

// ---- imports --------------------------------------------------------------------

Reply import_animation(Request& request, CommandContext& context) {
  ArgReader args(request, "import_animation");
  VINTRA_READ(args.text("format"));
  return not_available<Command::ImportAnimation>(request, context);
}

#undef VINTRA_READ

}  // namespace

void add_unbuilt_commands(CommandTable& table) {
  // clipboard
  table.add(Command::ReadClipboardImage, not_available<Command::ReadClipboardImage>);
  table.add(Command::WriteClipboardImage, write_clipboard_image);
  // imports
  table.add(Command::ImportAtlas, not_available<Command::ImportAtlas>);
  table.add(Command::ImportAnimation, import_animation);
}

}  // namespace vintra
