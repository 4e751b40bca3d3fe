/*
 * Converts bytes to standard Base64 text and back. Encoding reads whole three-byte groups as four
 * six-bit indices, then pads a last one or two bytes with "=". Decoding maps each character
 * through a 256-entry table in which 64 marks anything outside the alphabet. It refuses the text
 * at the first such mark and checks that the padding leaves only zero bits.
 */
#include "io/base64.h"

#include <array>
#include <cstdint>

namespace vintra {

std::string base64_encode(std::string_view bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Every started group of three bytes takes four characters: 4 bytes give (4 + 2) / 3 * 4 = 8.
  out.resize((bytes.size() + 2) / 3 * 4);
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  char* o = out.data();
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    // Three bytes form a 24-bit group, read from the top as four 6-bit indices: "foo" is 0x666F6F,
    // which gives indices 25, 38, 61, 47, that is "Zm9v".
    const uint32_t group = (uint32_t{in[i]} << 16) | (uint32_t{in[i + 1]} << 8) | in[i + 2];
    *o++ = kAlphabet[group >> 18];
    *o++ = kAlphabet[(group >> 12) & 63];
    *o++ = kAlphabet[(group >> 6) & 63];
    *o++ = kAlphabet[group & 63];
  }
  const size_t left = bytes.size() - i;
  if (left > 0) {
    // One leftover byte gives two characters and two "="; two bytes give three characters and one
    // "=". For "f" (0x66) the indices are 25 and 32, giving "Zg==".
    const uint32_t group = (uint32_t{in[i]} << 16) | (left == 2 ? uint32_t{in[i + 1]} << 8 : 0);
    *o++ = kAlphabet[group >> 18];
    *o++ = kAlphabet[(group >> 12) & 63];
    *o++ = left == 2 ? kAlphabet[(group >> 6) & 63] : '=';
    *o++ = '=';
  }
  return out;
}

std::optional<std::string> base64_decode(std::string_view text) {
  // 0..63 for the alphabet, 64 for anything else.
  static constexpr auto kValues = [] {
    std::array<uint8_t, 256> values{};
    values.fill(64);
    for (int i = 0; i < 26; ++i) {
      values['A' + i] = static_cast<uint8_t>(i);
      values['a' + i] = static_cast<uint8_t>(26 + i);
    }
    for (int i = 0; i < 10; ++i) values['0' + i] = static_cast<uint8_t>(52 + i);
    values['+'] = 62;
    values['/'] = 63;
    return values;
  }();
  if (text.size() % 4 != 0) return std::nullopt;
  size_t padding = 0;
  // A nonempty text already passed the multiple-of-four check, so it has at least four characters
  // and text.size() - 2 is in range.
  if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  // The padded group is the last one and is decoded on its own; an "=" anywhere else maps to 64
  // and fails.
  const size_t full_groups = text.size() / 4 - (padding ? 1 : 0);
  std::string out;
  // Each group gives three bytes, less one per "=": "Zm8=" gives 3 - 1 = 2.
  out.resize(text.size() / 4 * 3 - padding);
  char* o = out.data();
  for (size_t g = 0; g < full_groups; ++g, in += 4) {
    const uint32_t a = kValues[in[0]], b = kValues[in[1]], c = kValues[in[2]], d = kValues[in[3]];
    // ORing the four values sets bit 64 if any character was outside the alphabet, so one test
    // covers all four.
    if ((a | b | c | d) & 64) return std::nullopt;
    const uint32_t group = a << 18 | b << 12 | c << 6 | d;
    *o++ = static_cast<char>(group >> 16);
    *o++ = static_cast<char>(group >> 8);
    *o++ = static_cast<char>(group);
  }
  if (padding) {
    const uint32_t a = kValues[in[0]], b = kValues[in[1]];
    const uint32_t c = padding == 1 ? kValues[in[2]] : 0;
    if ((a | b | c) & 64) return std::nullopt;
    // With two "=", only the top 8 bits carry data and the low 16 must be zero: "Zg==" passes,
    // while "Zh==" leaves a bit set and is refused.
    const uint32_t group = a << 18 | b << 12 | c << 6;
    // Bits below the last whole byte are zero in canonical text.
    if (group & (padding == 2 ? 0xFFFFu : 0xFFu)) return std::nullopt;
    *o++ = static_cast<char>(group >> 16);
    // One "=" means two bytes come out; two "=" leave only the first.
    if (padding == 1) *o++ = static_cast<char>(group >> 8);
  }
  return out;
}

}  // namespace vintra
