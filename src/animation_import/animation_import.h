// `import_animation`: a GIF animation or an exchange project the user picks,
// answered as a new project with the warnings of its conversion.
#pragma once

#include "lib/command_table.h"

namespace vintra {

// The command: `format` ("gif" or "piskel", exactly) is checked before the
// open dialog, whose one filter is that format's; null when cancelled. A file
// that cannot be read answers the system's text, one over 64 MiB
// "ANIMATION_IMPORT_LIMIT"; the rest is the importer's (gif_import.h,
// exchange_import.h).
Reply run_import_animation(Request& request, CommandContext& context);

void add_animation_import_commands(CommandTable& table);

}  // namespace vintra
