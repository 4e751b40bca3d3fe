// Stand-ins for the commands whose modules have not been written yet.
#pragma once

#include "lib/command_table.h"

namespace vintra {

// Adds a stand-in for every command still to come. Each reads the command's
// declared page arguments in order, so that a malformed call is refused the
// way the real command will refuse it, and then answers "<name> is not
// available yet". A module that brings a command removes its stand-in here.
void add_unbuilt_commands(CommandTable& table);

}  // namespace vintra
