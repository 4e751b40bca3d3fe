// Which host operations each window's page may use. The program's own
// commands are not listed: every window may call them, and a command that
// cares about its caller checks the label itself.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace vintra {

struct Grant {
  std::string_view operation;  // "<group>.<operation>"
  std::string_view window_label;
};

// Anything not named here is refused to every window.
std::span<const Grant> window_grants();

bool is_granted(std::string_view operation, std::string_view window_label);

// The failure a page receives for a refused operation.
std::string refusal_text(std::string_view operation);

}  // namespace vintra
