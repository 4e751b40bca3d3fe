// Any name the page sends must give a stem that every file system accepts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "io/default_file_name.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

// Counts characters and checks the text is well-formed UTF-8 with nothing
// the stem must not hold.
size_t checked_characters(const std::string& stem) {
  size_t characters = 0;
  for (size_t i = 0; i < stem.size();) {
    const auto c = static_cast<unsigned char>(stem[i]);
    size_t length = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
    check(c < 0x80 || c >= 0xC2);
    check(i + length <= stem.size());
    for (size_t k = 1; k < length; ++k) check((static_cast<unsigned char>(stem[i + k]) & 0xC0) == 0x80);
    if (length == 1) {
      check(c >= 0x20 && c != 0x7F);
      check(std::string("<>:\"/\\|?*").find(static_cast<char>(c)) == std::string::npos);
    }
    if (length == 2) check(!(c == 0xC2 && static_cast<unsigned char>(stem[i + 1]) <= 0x9F));
    i += length;
    ++characters;
  }
  return characters;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string name(reinterpret_cast<const char*>(data), size);
  const std::string stem = vintra::default_file_name(name);
  const size_t characters = checked_characters(stem);
  check(characters >= 1 && characters <= vintra::kMaxStemCharacters);
  check(stem.size() <= vintra::kMaxStemBytes);
  check(stem.front() != '.' && stem.front() != ' ' && stem.back() != '.' && stem.back() != ' ');
  return 0;
}
