#include "lib/command_table.h"

#include <stdexcept>
#include <utility>

namespace vintra {

void CommandTable::add(Command command, CommandTask task) {
  CommandEntry& entry = entries_[static_cast<size_t>(command)];
  if (entry.task != nullptr) {
    throw std::logic_error("command " + std::string(command_name(command)) + " is added twice");
  }
  entry = {task, command_reads_request(command), command_answered_in_place(command)};
}

void CommandTable::add_extra(std::string name, CommandTask task) {
  if (match_command(name) || find(name) != nullptr) throw std::logic_error("command " + name + " is added twice");
  extras_.push_back({std::move(name), {task, true, true}});
}

const CommandEntry* CommandTable::find(std::string_view name) const {
  if (const std::optional<Command> command = match_command(name)) {
    const CommandEntry& entry = entries_[static_cast<size_t>(*command)];
    return entry.task != nullptr ? &entry : nullptr;
  }
  for (const Extra& extra : extras_) {
    if (extra.name == name) return &extra.entry;
  }
  return nullptr;
}

std::vector<Command> CommandTable::missing() const {
  std::vector<Command> missing;
  for (size_t i = 0; i < kCommandCount; ++i) {
    if (entries_[i].task == nullptr) missing.push_back(static_cast<Command>(i));
  }
  return missing;
}

}  // namespace vintra
