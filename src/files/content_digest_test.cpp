#include "files/content_digest.h"

#include <gtest/gtest.h>

#include <string>

namespace vintra {
namespace {

std::string counting_bytes(size_t length) {
  std::string bytes;
  for (size_t i = 0; i < length; ++i) bytes.push_back(static_cast<char>(i));
  return bytes;
}

// Reference SipHash-1-3 values, zero key, message bytes 0, 1, 2, ... of each length.
TEST(ContentDigest, MatchesReferenceValues) {
  struct Case {
    size_t length;
    uint64_t expected;
  };
  const Case cases[] = {
      {0, 0xd1fba762150c532cULL},  {1, 0x68a914128e01e473ULL},  {2, 0x010bac45c41e3669ULL},
      {7, 0x2f098ab0c751325aULL},  {8, 0xead411e67ebe2eeaULL},  {9, 0x75927f9d95124362ULL},
      {15, 0xf30eb725bb91c9eaULL}, {16, 0x8972188433a5c5b7ULL}, {17, 0x4883c49a2c009c1dULL},
      {19, 0x091f4a3329f87d19ULL}, {31, 0x169739443111d49bULL}, {32, 0x31ef8061c910629bULL},
  };
  for (const Case& c : cases) EXPECT_EQ(content_digest(counting_bytes(c.length)), c.expected) << c.length;
}

TEST(ContentDigest, PiecesGiveTheDigestOfTheWhole) {
  const std::string bytes = counting_bytes(200);
  const uint64_t whole = content_digest(bytes);
  for (size_t piece : {1, 3, 7, 8, 9, 64, 199}) {
    ContentDigest digest;
    for (size_t i = 0; i < bytes.size(); i += piece) digest.update(std::string_view(bytes).substr(i, piece));
    EXPECT_EQ(digest.finish(), whole) << piece;
  }
}

TEST(ContentDigest, AnyChangedOrAddedByteChangesIt) {
  const std::string text = "{\"format\":\"kadro\"}\n";
  EXPECT_NE(content_digest(text), content_digest(text + " "));
  EXPECT_NE(content_digest(text), content_digest("{\"format\":\"kadro\"}\r\n"));
}

}  // namespace
}  // namespace vintra
