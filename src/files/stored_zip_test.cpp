#include "files/stored_zip.h"

#include <gtest/gtest.h>

#include <string>

namespace vintra::zip {
namespace {

std::string from_hex(std::string_view hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  return out;
}

uint32_t le(const std::string& bytes, size_t at, int width) {
  uint32_t value = 0;
  for (int i = width - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// Written by Python's zipfile (ZIP_STORED, date 1980-01-01 00:00:00, external
// attributes 0o100644 << 16) for the same two entries: Python sets the UTF-8
// flag for names outside ASCII, so with such names the bytes must agree.
constexpr std::string_view kPythonArchive =
    "504b030414000008000000002100fb64f85209000000090000000d000000e5838fe7b4a05f30312e706e6789504e472066616b65"
    "504b03041400000800000000210000000000000000000000000009000000e5b1822f622e747874"
    "504b0102140314000008000000002100fb64f85209000000090000000d0000000000000000000000a48100000000e5838fe7b4a05f"
    "30312e706e67"
    "504b0102140314000008000000002100000000000000000000000000090000000000000000000000a48134000000e5b1822f622e"
    "747874"
    "504b05060000000002000200720000005b0000000000";

TEST(StoredZip, WritesTheBytesPythonsZipfileWritesForUtf8Names) {
  StoredZipWriter writer;
  ASSERT_TRUE(writer.add("像素_01.png", "\x89PNG fake"));
  ASSERT_TRUE(writer.add("层/b.txt", ""));
  const uint64_t expected_size = writer.finished_size();
  const std::string archive = writer.finish();
  EXPECT_EQ(archive, from_hex(kPythonArchive));
  EXPECT_EQ(archive.size(), expected_size);
}

TEST(StoredZip, EveryEntryIsStoredDatedAndFlaggedEvenWithAsciiNames) {
  StoredZipWriter writer;
  ASSERT_TRUE(writer.add("spritesheet.png", std::string(1000, 'p')));
  ASSERT_TRUE(writer.add("spritesheet.json", "{}"));
  const std::string archive = writer.finish();
  // Local header of the first entry.
  EXPECT_EQ(le(archive, 0, 4), kLocalHeaderSignature);
  EXPECT_EQ(le(archive, 6, 2), kFlagUtf8Names);
  EXPECT_EQ(le(archive, 8, 2), kMethodStored);
  EXPECT_EQ(le(archive, 10, 2), 0u);
  EXPECT_EQ(le(archive, 12, 2), 0x0021u);
  EXPECT_EQ(le(archive, 14, 4), crc32_of(std::string(1000, 'p')));
  EXPECT_EQ(le(archive, 18, 4), 1000u);
  EXPECT_EQ(le(archive, 22, 4), 1000u);
  // The second entry follows the first's data directly: no alignment padding.
  const size_t second = kLocalHeaderBytes + 15 + 1000;
  EXPECT_EQ(le(archive, second, 4), kLocalHeaderSignature);
  // End record: two entries, no comment.
  const size_t end = archive.size() - kEndOfCentralDirectoryBytes;
  EXPECT_EQ(le(archive, end, 4), kEndOfCentralDirectorySignature);
  EXPECT_EQ(le(archive, end + 10, 2), 2u);
  EXPECT_EQ(le(archive, end + 20, 2), 0u);
  const size_t directory = le(archive, end + 16, 4);
  EXPECT_EQ(le(archive, directory, 4), kCentralHeaderSignature);
  EXPECT_EQ(le(archive, directory + 38, 4), 0100644u << 16);
}

TEST(StoredZip, AnEmptyArchiveIsOnlyTheEndRecord) {
  StoredZipWriter writer;
  EXPECT_EQ(writer.finish(), from_hex("504b0506000000000000000000000000000000000000"));
}

TEST(StoredZip, RefusesNamesItCannotRecord) {
  StoredZipWriter writer;
  EXPECT_EQ(writer.add("", "x").error(), "Invalid ZIP entry name");
  EXPECT_EQ(writer.add(std::string(kMaxNameBytes + 1, 'n'), "x").error(), "Invalid ZIP entry name");
  EXPECT_TRUE(writer.add(std::string(kMaxNameBytes, 'n'), "x"));
  EXPECT_EQ(writer.size(), kLocalHeaderBytes + kMaxNameBytes + 1);
}

TEST(StoredZip, Crc32MatchesTheStandardCheckValue) {
  EXPECT_EQ(crc32_of("123456789"), 0xCBF43926u);
  EXPECT_EQ(crc32_of(""), 0u);
}

}  // namespace
}  // namespace vintra::zip
