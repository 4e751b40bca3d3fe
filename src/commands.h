// The program's command table: every command module of the program adds the
// commands it brings here.
#pragma once

#include "lib/command_table.h"

namespace vintra {

CommandTable program_commands();

}  // namespace vintra
