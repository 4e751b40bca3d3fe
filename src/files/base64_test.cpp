#include "files/base64.h"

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

}  // namespace
}  // namespace vintra
