#include "files/default_file_name.h"

#include <cstdint>

namespace vintra {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one character at `p`; a byte that does not start a well-formed
// sequence decodes as U+FFFD and takes one byte.
char32_t next_character(const unsigned char*& p, const unsigned char* end) {
  const unsigned char c = *p;
  if (c < 0x80) {
    ++p;
    return c;
  }
  const size_t left = static_cast<size_t>(end - p);
  auto cont = [&](size_t i) { return i < left && (p[i] & 0xC0) == 0x80; };
  size_t length = 0;
  char32_t cp = 0;
  if (c >= 0xC2 && c <= 0xDF && cont(1)) {
    length = 2;
    cp = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF && cont(1) && cont(2) && !(c == 0xE0 && p[1] < 0xA0) &&
             !(c == 0xED && p[1] >= 0xA0)) {
    length = 3;
    cp = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4 && cont(1) && cont(2) && cont(3) && !(c == 0xF0 && p[1] < 0x90) &&
             !(c == 0xF4 && p[1] >= 0x90)) {
    length = 4;
    cp = c & 0x07;
  } else {
    ++p;
    return kReplacement;
  }
  for (size_t i = 1; i < length; ++i) cp = (cp << 6) | (p[i] & 0x3F);
  p += length;
  return cp;
}

bool becomes_underscore(char32_t c) {
  if (c <= 0x1F || (c >= 0x7F && c <= 0x9F)) return true;
  switch (c) {
    case '<': case '>': case ':': case '"': case '/': case '\\': case '|': case '?': case '*':
      return true;
    default:
      return false;
  }
}

size_t encoded_length(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

void append(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

void sanitize_file_name(std::string_view name, size_t max_characters, size_t max_bytes, std::string& out) {
  const auto* p = reinterpret_cast<const unsigned char*>(name.data());
  const auto* end = p + name.size();
  size_t characters = 0;
  size_t bytes = 0;
  while (p < end && characters < max_characters) {
    char32_t c = next_character(p, end);
    if (becomes_underscore(c)) c = '_';
    const size_t length = encoded_length(c);
    if (bytes + length > max_bytes) break;
    append(out, c);
    bytes += length;
    ++characters;
  }
}

std::string_view trim_dots_and_spaces(std::string_view text) {
  const size_t first = text.find_first_not_of(". ");
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(". ");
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
