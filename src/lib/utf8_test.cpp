#include "lib/utf8.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace vintra {
namespace {

using namespace std::string_literals;

TEST(Utf8, FindsTheFirstInvalidByteAndReplacesEachInvalidByte) {
  struct Case {
    const char* what;
    std::string bytes;
    std::optional<size_t> first_invalid;
    std::string valid;
  };
  const Case cases[] = {
      {"ASCII", "abc", std::nullopt, "abc"},
      {"zero bytes are well-formed", "a\0b\0"s, std::nullopt, "a\0b\0"s},
      {"a zero byte before a fault", "a\0\xFF"s, 2, "a\0\xEF\xBF\xBD"s},
      {"two to four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", std::nullopt, "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {"noncharacters are well-formed", "\xEF\xBF\xBE\xEF\xB7\x90", std::nullopt, "\xEF\xBF\xBE\xEF\xB7\x90"},
      {"stray byte", "ab\xFF" "c", 2, "ab\xEF\xBF\xBD" "c"},
      {"cut short at the end", "a\xE2\x82", 1, "a\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"overlong", "\xC0\x80", 0, "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"surrogate", "x\xED\xA0\x80", 1, "x\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", 0, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_valid_utf8(c.bytes), !c.first_invalid.has_value()) << c.what;
    EXPECT_EQ(first_invalid_utf8(c.bytes), c.first_invalid) << c.what;
    EXPECT_EQ(to_valid_utf8(c.bytes), c.valid) << c.what;
  }
}

TEST(Utf8, EncodesCodePoints) {
  std::string out;
  for (char32_t c : {U'A', U'\u00E9', U'\u20AC', U'\U0001F600'}) append_utf8(out, c);
  EXPECT_EQ(out, "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
}

TEST(Utf8, PrefixesCountCharactersNotBytes) {
  const std::string text = "a\xC3\xA9\xF0\x9F\x98\x80z";  // a, e-acute, an emoji (two UTF-16 units), z
  EXPECT_EQ(utf8_prefix(text, 0), "");
  EXPECT_EQ(utf8_prefix(text, 2), "a\xC3\xA9");
  EXPECT_EQ(utf8_prefix(text, 3), "a\xC3\xA9\xF0\x9F\x98\x80");
  EXPECT_EQ(utf8_prefix(text, 4), text);
  EXPECT_EQ(utf8_prefix(text, 100), text);
}

}  // namespace
}  // namespace vintra
