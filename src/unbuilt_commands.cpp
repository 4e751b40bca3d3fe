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

// ---- preview --------------------------------------------------------------------

Reply open_preview(Request& request, CommandContext& context) {
  ArgReader args(request, "open_preview");
  VINTRA_READ(args.text("session"));
  return not_available<Command::OpenPreview>(request, context);
}

#undef VINTRA_READ

}  // namespace

void add_unbuilt_commands(CommandTable& table) {
  // preview
  table.add(Command::OpenPreview, open_preview);
}

}  // namespace vintra
