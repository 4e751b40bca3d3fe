#include "lib/channel.h"

namespace vintra {

std::optional<std::string_view> Request::header_text(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (key != name) continue;
    for (unsigned char c : value) {
      if (c != '\t' && (c < 32 || c > 126)) return std::nullopt;
    }
    return std::string_view(value);
  }
  return std::nullopt;
}

}  // namespace vintra
