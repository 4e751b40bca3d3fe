// UTF-8 checks for bytes that arrive from disk or from the page, and the one
// encoder of code points. Validity is the libraries' judgement: simdjson's
// for the yes or no every text gets, GLib's where a failure must be located.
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

// `bytes` with every byte that is not part of a well-formed sequence replaced
// by U+FFFD.
std::string to_valid_utf8(std::string_view bytes);

// The first `max_characters` characters (code points) of valid UTF-8 text.
std::string_view utf8_prefix(std::string_view text, size_t max_characters);

// Appends the UTF-8 form of a code point (at most U+10FFFF). A surrogate gets
// the three bytes of generalised UTF-8, which is not well-formed UTF-8.
void append_utf8(std::string& out, char32_t code_point);

}  // namespace vintra
