// The five commands on crash-recovery drafts. Each runs whole as one job on
// the blocking pool and takes no lock: every window writes only its own id,
// and the atomic writer keeps concurrent readers from seeing a torn draft.
#pragma once

#include "lib/channel.h"
#include "lib/command_table.h"

namespace vintra {

Reply run_write_recovery_bytes(Request& request, CommandContext& context);
Reply run_write_recovery(Request& request, CommandContext& context);
Reply run_read_recovery(Request& request, CommandContext& context);
Reply run_delete_recovery(Request& request, CommandContext& context);
Reply run_list_recoveries(Request& request, CommandContext& context);

// Adds the five commands above to the program's table.
void add_recovery_commands(CommandTable& table);

}  // namespace vintra
