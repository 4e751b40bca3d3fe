// The file name a save dialog proposes for a name the user gave inside the
// editor (a project's name, an export's name): a stem without extension that
// any file system accepts. Callers append their own extension or suffix.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vintra {

// The longest stem, in characters.
inline constexpr size_t kMaxStemCharacters = 100;
// The longest stem, in bytes of UTF-8. File names are limited to 255 bytes
// and the longest suffix a caller appends, "-spritesheet.zip", takes 16.
inline constexpr size_t kMaxStemBytes = 255 - 16;

// Control characters and the nine characters Windows forbids (< > : " / \ | ? *)
// become "_", the name is cut to 100 characters and 239 bytes (never inside a
// character), dots and spaces are trimmed from both ends, and an empty result
// becomes "Untitled". Bytes that are not UTF-8 count as U+FFFD.
std::string default_file_name(std::string_view name);

// Appends the mapped characters of `name` to `out`, one for each character,
// until `max_characters` characters or `max_bytes` bytes have been appended
// or the name ends; a character that would pass the byte budget is dropped
// with the rest.
void sanitize_file_name(std::string_view name, size_t max_characters, size_t max_bytes, std::string& out);

// `text` without its leading and trailing "." and " " (only these two).
std::string_view trim_dots_and_spaces(std::string_view text);

}  // namespace vintra
