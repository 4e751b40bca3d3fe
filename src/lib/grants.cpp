#include "lib/grants.h"

#include <array>

namespace vintra {
namespace {

constexpr std::array kGrants = {
    // Both windows watch their own events and name themselves.
    Grant{"event.listen", "main"},
    Grant{"event.listen", "animation-preview"},
    Grant{"event.unlisten", "main"},
    Grant{"event.unlisten", "animation-preview"},
    Grant{"window.set_title", "main"},
    Grant{"window.set_title", "animation-preview"},
    // A query of the default set: the preview's pin shows the real state after a reload.
    Grant{"window.is_always_on_top", "main"},
    Grant{"window.is_always_on_top", "animation-preview"},
    // The editor ends itself once its close request is handled.
    Grant{"window.destroy", "main"},
    // The preview's pin button.
    Grant{"window.set_always_on_top", "animation-preview"},
};

}  // namespace

std::span<const Grant> window_grants() { return kGrants; }

bool is_granted(std::string_view operation, std::string_view window_label) {
  for (const Grant& grant : kGrants) {
    if (grant.operation == operation && grant.window_label == window_label) return true;
  }
  return false;
}

std::string refusal_text(std::string_view operation) {
  return "Command " + std::string(operation) + " not allowed by ACL";
}

}  // namespace vintra
