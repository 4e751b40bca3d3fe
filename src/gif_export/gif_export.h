// `export_gif`: the page's composed frames, checked, encoded as an animated
// GIF (gif_encoder.h) and written where the user chooses.
#pragma once

#include "lib/channel.h"
#include "lib/command_table.h"

namespace vintra {

Reply run_export_gif(Request& request, CommandContext& context);

void add_gif_export_commands(CommandTable& table);

}  // namespace vintra
