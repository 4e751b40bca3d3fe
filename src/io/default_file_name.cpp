/*
 * Turns a name the user typed into a file-name stem. sanitize_file_name maps control and forbidden
 * characters to "_" while counting characters and UTF-8 bytes. trim_dots_and_spaces strips both
 * ends, and default_file_name applies both with the stem limits, falling back to "Untitled".
 */
#include "io/default_file_name.h"

#include <glib.h>

#include <cstdint>

#include "lib/utf8.h"

namespace vintra {
namespace {

bool becomes_underscore(char32_t c) {
  // C0 controls, DEL and the C1 range.
  if (c <= 0x1F || (c >= 0x7F && c <= 0x9F)) return true;
  switch (c) {
    case '<': case '>': case ':': case '"': case '/': case '\\': case '|': case '?': case '*':
      return true;
    default:
      return false;
  }
}

// UTF-8 length by code point: U+00E9 takes 2 bytes, U+20AC takes 3.
size_t encoded_length(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

}  // namespace

void sanitize_file_name(std::string_view name, size_t max_characters, size_t max_bytes, std::string& out) {
  // A byte that is not part of a well-formed sequence counts as one U+FFFD.
  const std::string text = to_valid_utf8(name);
  const char* p = text.data();
  const char* end = p + text.size();
  size_t characters = 0;
  size_t bytes = 0;
  while (p < end && characters < max_characters) {
    char32_t c = g_utf8_get_char(p);
    p = g_utf8_next_char(p);
    if (becomes_underscore(c)) c = '_';
    const size_t length = encoded_length(c);
    // The budget is checked before appending, so a 3-byte character with 2 bytes of budget left
    // ends the stem instead of being split. The mapped character is what is counted, so an
    // underscore costs 1 byte.
    if (bytes + length > max_bytes) break;
    append_utf8(out, c);
    bytes += length;
    ++characters;
  }
}

std::string_view trim_dots_and_spaces(std::string_view text) {
  const size_t first = text.find_first_not_of(". ");
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(". ");
  // A last non-matching character exists because a first one does.
  return text.substr(first, last - first + 1);
}

std::string default_file_name(std::string_view name) {
  std::string stem;
  sanitize_file_name(name, kMaxStemCharacters, kMaxStemBytes, stem);
  const std::string_view trimmed = trim_dots_and_spaces(stem);
  if (trimmed.empty()) return "Untitled";
  return std::string(trimmed);
}

}  // namespace vintra
