/*
 * Pins default_file_name on fixed pairs of name and expected stem, and on its byte budget with
 * multi-byte characters. It also checks the two helpers: sanitize_file_name, which appends to a
 * given string under a character limit and a byte limit, and trim_dots_and_spaces.
 */
#include "io/default_file_name.h"

#include <gtest/gtest.h>

#include <string>

namespace vintra {
namespace {

// Builds long inputs and their expected stems by joining `piece` `times` times; zero times gives
// an empty string.
std::string repeat(std::string_view piece, size_t times) {
  std::string out;
  for (size_t i = 0; i < times; ++i) out += piece;
  return out;
}

struct Case {
  const char* label;
  std::string name;
  std::string expected;
};

TEST(DefaultFileName, MapsCutsTrimsAndFallsBack) {
  const Case cases[] = {
      {"empty gives Untitled", "", "Untitled"},
      {"only dots and spaces gives Untitled", " . .. ", "Untitled"},
      {"forbidden characters become underscores", "a/b:c", "a_b_c"},
      {"all nine forbidden characters", "<>:\"/\\|?*", "_________"},
      {"tab and line feed become underscores", "a\tb\nc", "a_b_c"},
      {"C1 controls and DEL become underscores", "a\x7F" "b\xC2\x85" "c", "a_b_c"},
      {"leading space, trailing dot and space trimmed", " abc. ", "abc"},
      {"leading dots trimmed", "...hidden", "hidden"},
      {"150 letters keep the first 100", repeat("x", 150), repeat("x", 100)},
      {"100 spaces then letters: the cut leaves only spaces", repeat(" ", 100) + "abc", "Untitled"},
      {"a 100th character dot is trimmed", repeat("a", 99) + "." + "tail", repeat("a", 99)},
      {"79 Chinese characters (237 bytes) all kept", repeat("像", 79), repeat("像", 79)},
      {"reserved device names pass unchanged", "CON", "CON"},
      {"underscores at both ends stay", "_name_", "_name_"},
      {"other spaces are not trimmed", "\xE3\x80\x80name\xC2\xA0", "\xE3\x80\x80name\xC2\xA0"},
      {"a byte that is not UTF-8 becomes U+FFFD", "a\xFF" "b", "a\xEF\xBF\xBD" "b"},
  };
  // Each failure carries its case's label, so one broken case among many is found by name.
  for (const Case& c : cases) {
    EXPECT_EQ(default_file_name(c.name), c.expected) << c.label;
  }
}

TEST(DefaultFileName, StaysWithinTheByteBudgetOnCharacterBoundaries) {
  // 100 characters of three bytes would take 300 bytes: cut to 79 whole ones.
  const std::string hundred_chinese = repeat("像", 100);
  const std::string stem = default_file_name(hundred_chinese);
  // Integer division gives the count of whole three-byte characters that fit. With the 239-byte
  // budget named below, that is 79 characters, or 237 bytes, and no character is split.
  EXPECT_EQ(stem, repeat("像", kMaxStemBytes / 3));
  EXPECT_LE(stem.size(), kMaxStemBytes);

  // Four-byte characters: 59 fit in 239 bytes (236), the 60th would not.
  const std::string emoji = repeat("\xF0\x9F\x98\x80", 100);
  EXPECT_EQ(default_file_name(emoji), repeat("\xF0\x9F\x98\x80", 59));

  // ASCII names are limited by characters long before bytes.
  EXPECT_EQ(default_file_name(repeat("b", 300)).size(), 100u);

  // The longest caller suffix still yields a name the file system accepts.
  EXPECT_LE(default_file_name(emoji).size() + std::string("-spritesheet.zip").size(), 255u);
}

TEST(DefaultFileName, SanitizeAppendsAndTrimRemovesOnlyDotsAndSpaces) {
  std::string out = "prefix-";
  // The limit of 3 characters keeps a, the underscore that replaced the asterisk, and b. The
  // three-byte character and c are cut, and the kept text lands after the existing prefix.
  sanitize_file_name("a*b\xE5\x83\x8F" "c", 3, 64, out);
  EXPECT_EQ(out, "prefix-a_b");

  std::string budget;
  sanitize_file_name("ab\xE5\x83\x8F", 10, 4, budget);
  EXPECT_EQ(budget, "ab");  // the 3-byte character would pass 4 bytes

  // Only dots and spaces at the two ends go, so an underscore stops the trim; input made only of
  // dots trims to an empty string.
  EXPECT_EQ(trim_dots_and_spaces(" ._x_. "), "_x_");
  EXPECT_EQ(trim_dots_and_spaces("..."), "");
}

}  // namespace
}  // namespace vintra
