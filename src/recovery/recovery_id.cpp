#include "recovery/recovery_id.h"

#include <glib.h>

namespace vintra {

bool is_recovery_id(std::string_view text) {
  if (text.size() != kRecoveryIdLength) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    const bool dash_position = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash_position ? c != '-' : !g_ascii_isxdigit(static_cast<gchar>(c))) return false;
  }
  return true;
}

}  // namespace vintra
