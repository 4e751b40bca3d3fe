#include "io/base64.h"

#include <gtest/gtest.h>

namespace vintra {
namespace {

TEST(Base64, EncodesTheStandardTestVectors) {
  // RFC 4648, section 10.
  const std::pair<const char*, const char*> cases[] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},
                                                       {"foo", "Zm9v"},  {"foob", "Zm9vYg=="},  {"fooba", "Zm9vYmE="},
                                                       {"foobar", "Zm9vYmFy"}};
  for (auto [plain, encoded] : cases) EXPECT_EQ(base64_encode(plain), encoded) << plain;
  EXPECT_EQ(base64_encode(std::string("\xFB\xFF\xBF", 3)), "+/+/");
  EXPECT_EQ(base64_encode(std::string("\x00\x00", 2)), "AAA=");
}

TEST(Base64, DecodesWhatItEncodes) {
  const char* cases[] = {"", "f", "fo", "foo", "foob", "fooba", "foobar"};
  for (const char* plain : cases) EXPECT_EQ(base64_decode(base64_encode(plain)), plain) << plain;
  std::string every_byte;
  for (int i = 0; i < 256; ++i) every_byte += static_cast<char>(i);
  EXPECT_EQ(base64_decode(base64_encode(every_byte)), every_byte);
  EXPECT_EQ(base64_decode("+/+/"), std::string("\xFB\xFF\xBF", 3));
}

// A stray character is an error, never skipped: skipping would read a damaged
// text as other bytes.
TEST(Base64, RefusesAnythingButCanonicalText) {
  const char* cases[] = {
      "Zm9v YmFy",  // a space
      "Zm9v\nYmFy", // a line break
      "Zm9vYmF",    // length not a multiple of four
      "Zm9vYm=y",   // padding inside
      "Zg=a",       // padding before a letter
      "Z===",       // three padding characters
      "====",       // padding alone
      "Zm9-",       // URL-safe alphabet
      "Zm9_",
      "Zh==",       // leftover bits set (canonical is Zg==)
      "Zm9=",       // leftover bits set (canonical is Zm8=)
      "Zm9v\x80" "AAA", // a byte above ASCII
  };
  for (const char* text : cases) EXPECT_EQ(base64_decode(text), std::nullopt) << text;
  EXPECT_EQ(base64_decode(std::string("AAA\0", 4)), std::nullopt);
}

}  // namespace
}  // namespace vintra
