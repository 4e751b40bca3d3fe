// UTF-8 checks for bytes that arrive from disk or from the page.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vintra {

bool is_valid_utf8(std::string_view bytes);

// Where the first byte that does not start or continue a well-formed
// sequence lies; none for valid UTF-8.
std::optional<size_t> first_invalid_utf8(std::string_view bytes);

// The text a request body that is not UTF-8 is refused with.
std::string invalid_utf8_text(size_t position);

// `bytes` with every ill-formed sequence replaced by U+FFFD.
std::string to_valid_utf8(std::string_view bytes);

}  // namespace vintra
