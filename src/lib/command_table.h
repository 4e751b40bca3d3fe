// The code behind each command name: filled once at start-up by the program
// (src/commands.cpp), where every command module adds its own entries, and
// read by the dispatcher for every call.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "lib/channel.h"
#include "lib/command_context.h"
#include "lib/command_names.h"

namespace vintra {

// A command's code. For a task it runs on a blocking-pool thread: it reads its
// arguments in declared order, runs its checks, does its blocking work and
// returns its one answer; it owns the request and may move its body out. For
// a command answered in place it runs on the calling thread and must not block.
using CommandTask = Reply (*)(Request& request, CommandContext& context);

struct CommandEntry {
  CommandTask task = nullptr;
  bool reads_request = true;
  bool answered_in_place = false;
};

class CommandTable {
 public:
  // Gives one of the 26 commands its code; how the command is called (its
  // input, task or in place) is the command's own. Throws std::logic_error
  // when the command already has its code, so two modules cannot both claim it.
  void add(Command command, CommandTask task);

  // A command beyond the 26, matched only when no command has the name: test
  // builds add theirs this way. Answered in place.
  void add_extra(std::string name, CommandTask task);

  // The entry of the command of exactly this name; null when there is none.
  const CommandEntry* find(std::string_view name) const;

  // The commands no module has added yet.
  std::vector<Command> missing() const;

 private:
  struct Extra {
    std::string name;
    CommandEntry entry;
  };
  std::array<CommandEntry, kCommandCount> entries_{};
  std::vector<Extra> extras_;
};

}  // namespace vintra
