// What a save request brings from the page before any project check: the file
// token header and the body's UTF-8. The token reader must agree with a plain
// reading of the digits; the UTF-8 position must point at a byte where the
// valid prefix ends; lossy names must come out valid; the digest must not
// depend on how the bytes are cut.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "files/content_digest.h"
#include "files/project_commands.h"
#include "lib/utf8.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

void check_token(std::string_view text) {
  const auto token = vintra::parse_file_token(text);
  std::string_view digits = text;
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  bool all_digits = !digits.empty();
  for (char c : digits) all_digits = all_digits && c >= '0' && c <= '9';
  if (!all_digits) return check(!token.has_value());
  // Fits when the digits, without leading zeros, are at most 2^64 - 1.
  while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
  const std::string_view max = "18446744073709551615";
  const bool fits = digits.size() < max.size() || (digits.size() == max.size() && digits <= max);
  check(token.has_value() == fits);
  if (fits) check(std::to_string(*token) == std::string(digits));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  check_token(bytes.substr(0, 32));

  const auto invalid = vintra::first_invalid_utf8(bytes);
  check(invalid.has_value() != vintra::is_valid_utf8(bytes));
  if (invalid) {
    check(*invalid < bytes.size());
    check(vintra::is_valid_utf8(bytes.substr(0, *invalid)));
  }
  const std::string lossy = vintra::to_valid_utf8(bytes);
  check(vintra::is_valid_utf8(lossy));
  if (!invalid) check(lossy == bytes);

  vintra::ContentDigest pieces;
  const size_t cut = size == 0 ? 0 : data[0] % (size + 1);
  pieces.update(bytes.substr(0, cut));
  pieces.update(bytes.substr(cut));
  check(pieces.finish() == vintra::content_digest(bytes));
  return 0;
}
