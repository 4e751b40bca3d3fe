#include "lib/utf8.h"

#include <glib.h>
#include <simdjson.h>

namespace vintra {
namespace {

// The length of the well-formed UTF-8 that `bytes` starts with. GLib's
// validator stops at a zero byte, which is well-formed UTF-8: it is stepped over.
size_t valid_prefix(std::string_view bytes) {
  size_t at = 0;
  while (at < bytes.size()) {
    const gchar* stop = nullptr;
    if (g_utf8_validate_len(bytes.data() + at, bytes.size() - at, &stop)) return bytes.size();
    at = static_cast<size_t>(stop - bytes.data());
    if (bytes[at] != '\0') return at;
    ++at;
  }
  return bytes.size();
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) { return simdjson::validate_utf8(bytes.data(), bytes.size()); }

std::optional<size_t> first_invalid_utf8(std::string_view bytes) {
  if (is_valid_utf8(bytes)) return std::nullopt;
  return valid_prefix(bytes);
}

std::string invalid_utf8_text(size_t position) {
  return "invalid UTF-8 sequence at byte " + std::to_string(position);
}

std::string to_valid_utf8(std::string_view bytes) {
  if (is_valid_utf8(bytes)) return std::string(bytes);
  std::string out;
  out.reserve(bytes.size() + 8);
  while (!bytes.empty()) {
    const size_t valid = valid_prefix(bytes);
    out.append(bytes.substr(0, valid));
    if (valid == bytes.size()) break;
    out += "\xEF\xBF\xBD";
    bytes.remove_prefix(valid + 1);
  }
  return out;
}

std::string_view utf8_prefix(std::string_view text, size_t max_characters) {
  size_t characters = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // Every byte but a continuation byte starts a character.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && characters++ == max_characters) return text.substr(0, i);
  }
  return text;
}

void append_utf8(std::string& out, char32_t code_point) {
  char buffer[6];
  const gint length = g_unichar_to_utf8(static_cast<gunichar>(code_point), buffer);
  out.append(buffer, static_cast<size_t>(length));
}

}  // namespace vintra
