// Base64 of the standard alphabet (A-Z, a-z, 0-9, "+", "/") with "="
// padding, as PNG data URLs carry it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vintra {

std::string base64_encode(std::string_view bytes);

// The bytes of canonical Base64 text, or none. Strict, so that a damaged
// text is noticed rather than read as something else: every character must
// belong to the alphabet (no white space, no line breaks, no URL-safe
// letters), the length must be a multiple of four with "=" only as the last
// one or two characters, and the bits the padding leaves over must be zero.
std::optional<std::string> base64_decode(std::string_view text);

}  // namespace vintra
