/*
 * Checks StoredZipWriter against the byte-exact archive written by Python's zipfile and against
 * header fields read back at fixed ZIP offsets. It then checks that StoredZipReader opens what the
 * writer makes, looks names up exactly, and reports a separate ZipEntryFault for each kind of
 * damaged or unsupported entry. Tests change one field of a good archive with put() at a standard
 * ZIP header offset and see which check catches it. Archive-level damage must make open() fail
 * with a single message. Entry-level damage must let open() succeed and show up only when read()
 * is called.
 */
#include "io/stored_zip.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace vintra::zip {
namespace {

// Turns each pair of hex digits into one byte. An odd trailing digit is dropped because the loop
// needs i + 1 < size, and a non-hex pair makes std::stoi throw.
std::string from_hex(std::string_view hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  return out;
}

// Reads `width` bytes starting at `at` as a little-endian integer, walking from the highest byte
// down so each shift makes room for the next lower byte; bytes 0x34 0x12 with width 2 give 0x1234.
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
  // Asked before finish(), so the test also shows that the predicted size matches the bytes
  // finish() produces.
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
  // Local header offsets follow the ZIP format: 6 flags, 8 method, 10 time, 12 date, 14 CRC-32,
  // then 18 and 22 for the two sizes. The UTF-8 flag is expected here even though both names are
  // ASCII.
  EXPECT_EQ(le(archive, 6, 2), kFlagUtf8Names);
  EXPECT_EQ(le(archive, 8, 2), kMethodStored);
  EXPECT_EQ(le(archive, 10, 2), 0u);
  // A zero time word and this date word are the 1980-01-01 stamp that the Python archive above
  // carries.
  EXPECT_EQ(le(archive, 12, 2), 0x0021u);
  EXPECT_EQ(le(archive, 14, 4), crc32_of(std::string(1000, 'p')));
  // A stored entry keeps its compressed and uncompressed sizes equal.
  EXPECT_EQ(le(archive, 18, 4), 1000u);
  EXPECT_EQ(le(archive, 22, 4), 1000u);
  // The second entry follows the first's data directly: no alignment padding.
  const size_t second = kLocalHeaderBytes + 15 + 1000;
  EXPECT_EQ(le(archive, second, 4), kLocalHeaderSignature);
  // End record: two entries, no comment.
  const size_t end = archive.size() - kEndOfCentralDirectoryBytes;
  EXPECT_EQ(le(archive, end, 4), kEndOfCentralDirectorySignature);
  // Offset 10 of the end record is the total entry count, and offset 20 is the comment length.
  EXPECT_EQ(le(archive, end + 10, 2), 2u);
  EXPECT_EQ(le(archive, end + 20, 2), 0u);
  // Offset 16 gives where the central directory starts, counted from the archive's first byte.
  const size_t directory = le(archive, end + 16, 4);
  EXPECT_EQ(le(archive, directory, 4), kCentralHeaderSignature);
  // External attributes at offset 38 carry the Unix mode in their high 16 bits, here a regular
  // file with rw-r--r--.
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
  // A name of exactly kMaxNameBytes bytes is the longest one accepted.
  EXPECT_TRUE(writer.add(std::string(kMaxNameBytes, 'n'), "x"));
  // size() counts what has been written so far: one local header, the name and the one data byte.
  // It includes nothing from the two refused calls and no central directory yet.
  EXPECT_EQ(writer.size(), kLocalHeaderBytes + kMaxNameBytes + 1);
}

TEST(StoredZip, Crc32MatchesTheStandardCheckValue) {
  EXPECT_EQ(crc32_of("123456789"), 0xCBF43926u);
  // Empty input gives zero because the initial and final inversions of the CRC register cancel.
  EXPECT_EQ(crc32_of(""), 0u);
}

// ---- reading ----------------------------------------------------------------------

std::string two_entry_archive() {
  // Fixture for the reader tests. Entry 0 is spritesheet.png with 11 bytes, and entry 1 is
  // spritesheet.json with the 2 bytes "{}"; the fault cases edit entry 1.
  StoredZipWriter writer;
  EXPECT_TRUE(writer.add("spritesheet.png", "sheet bytes"));
  EXPECT_TRUE(writer.add("spritesheet.json", "{}"));
  return writer.finish();
}

// Writes `value` little-endian over `width` existing bytes. The string must already reach at +
// width, since this assigns and does not append.
void put(std::string& bytes, size_t at, uint32_t value, int width) {
  for (int i = 0; i < width; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Where the central record of entry `index` starts.
size_t central_record(const std::string& archive, size_t index) {
  // Counts matches of the central header signature. The fixture names and data hold no such bytes,
  // so the n-th match is the n-th record.
  size_t at = archive.find("PK\x01\x02");
  for (size_t i = 0; i < index; ++i) at = archive.find("PK\x01\x02", at + 4);
  return at;
}

// Returns the data, or "fault N" with the enum's number, so a failed expectation prints which
// fault came back instead of throwing bad_variant_access.
std::string read_text(const StoredZipReader& reader, std::string_view name, uint64_t limit = 1000) {
  auto read = reader.read(name, limit);
  if (const auto* data = std::get_if<std::string_view>(&read)) return std::string(*data);
  return "fault " + std::to_string(static_cast<int>(std::get<ZipEntryFault>(read)));
}

TEST(StoredZipReader, ReadsWhatTheWriterAndPythonWrite) {
  const std::string archive = two_entry_archive();
  auto reader = StoredZipReader::open(archive);
  ASSERT_TRUE(reader) << reader.error();
  ASSERT_EQ(reader->entries().size(), 2u);
  EXPECT_EQ(read_text(*reader, "spritesheet.png"), "sheet bytes");
  EXPECT_EQ(read_text(*reader, "spritesheet.json"), "{}");

  // The same reader must also take the Python-written archive, including its empty entry, which
  // reads back as an empty view.
  const std::string python = from_hex(kPythonArchive);
  auto from_python = StoredZipReader::open(python);
  ASSERT_TRUE(from_python) << from_python.error();
  EXPECT_EQ(read_text(*from_python, "像素_01.png"), "\x89PNG fake");
  EXPECT_EQ(read_text(*from_python, "层/b.txt"), "");
}

// Names are compared byte for byte and never made into paths.
TEST(StoredZipReader, LooksNamesUpExactly) {
  const std::string archive = two_entry_archive();
  auto reader = StoredZipReader::open(archive);
  ASSERT_TRUE(reader);
  // Each candidate differs from a stored name by a "./" prefix, case, a trailing or leading slash,
  // or being empty; a lookup that normalised names would find one of them.
  for (const char* name : {"./spritesheet.json", "SPRITESHEET.JSON", "spritesheet.json/", "/spritesheet.json", ""}) {
    EXPECT_EQ(std::get<ZipEntryFault>(reader->read(name, 1000)), ZipEntryFault::Missing) << name;
  }
}

TEST(StoredZipReader, SaysWhyAnEntryCannotBeRead) {
  struct Case {
    const char* label;
    void (*edit)(std::string&);
    uint64_t limit;
    ZipEntryFault fault;
  };
  // Offsets inside a central directory record, per the ZIP format. Offsets 20 (compressed size)
  // and 42 (local header offset) are used inline below.
  const size_t kFlags = 8, kMethod = 10, kCrc = 16, kAttributes = 38;
  // Every edit hits entry 1, spritesheet.json, which is the entry read below. Modes 0120777 and
  // 0020644 are the Unix symbolic-link and character-device types, 0x10 is the DOS directory bit,
  // 0x0801 adds the encryption bit to the UTF-8 flag, and method 8 is deflate. The local-header
  // cases search from byte 4 or take the first "spritesheet.json", so only the local copy changes
  // and the central record still lets the lookup succeed.
  const Case cases[] = {
      {"deflated", [](std::string& a) { put(a, central_record(a, 1) + kMethod, 8, 2); }, 1000, ZipEntryFault::NotStored},
      {"symbolic link", [](std::string& a) { put(a, central_record(a, 1) + kAttributes, 0120777u << 16, 4); }, 1000,
       ZipEntryFault::NotARegularFile},
      {"character device", [](std::string& a) { put(a, central_record(a, 1) + kAttributes, 0020644u << 16, 4); },
       1000, ZipEntryFault::NotARegularFile},
      {"DOS folder attribute", [](std::string& a) { put(a, central_record(a, 1) + kAttributes, 0x10, 4); }, 1000,
       ZipEntryFault::NotARegularFile},
      {"encrypted", [](std::string& a) { put(a, central_record(a, 1) + kFlags, 0x0801, 2); }, 1000,
       ZipEntryFault::Encrypted},
      {"one byte over the limit", [](std::string&) {}, 1, ZipEntryFault::TooLarge},
      {"CRC-32 differs", [](std::string& a) { a[central_record(a, 1) + kCrc] ^= 1; }, 1000, ZipEntryFault::Damaged},
      {"local header method differs",
       [](std::string& a) { put(a, a.find("PK\x03\x04", 4) + 8, 8, 2); }, 1000, ZipEntryFault::Damaged},
      {"local header name differs", [](std::string& a) { a[a.find("spritesheet.json")] = 'S'; }, 1000,
       ZipEntryFault::Damaged},
      {"local header beyond the directory",
       [](std::string& a) { put(a, central_record(a, 1) + 42, static_cast<uint32_t>(a.size()), 4); }, 1000,
       ZipEntryFault::Damaged},
      {"compressed size differs", [](std::string& a) { put(a, central_record(a, 1) + 20, 1, 4); }, 1000,
       ZipEntryFault::Damaged},
  };
  for (const Case& c : cases) {
    std::string archive = two_entry_archive();
    // Each case starts from a fresh archive so that edits do not pile up.
    c.edit(archive);
    auto reader = StoredZipReader::open(archive);
    // Every edit here leaves the archive openable; these faults must be found per entry when
    // read() is called, not while the directory is walked.
    ASSERT_TRUE(reader) << c.label;
    auto read = reader->read("spritesheet.json", c.limit);
    ASSERT_TRUE(std::holds_alternative<ZipEntryFault>(read)) << c.label;
    EXPECT_EQ(std::get<ZipEntryFault>(read), c.fault) << c.label;
  }
  // A size equal to the limit is within it.
  const std::string archive = two_entry_archive();
  auto reader = StoredZipReader::open(archive);
  ASSERT_TRUE(reader);
  // "{}" is two bytes, so a limit of 2 passes where the limit-1 case above gave TooLarge.
  EXPECT_EQ(read_text(*reader, "spritesheet.json", 2), "{}");
  // A name ending in a slash or a backslash is a folder, whatever its mode says.
  for (const char* folder : {"frames/", "frames\\"}) {
    StoredZipWriter writer;
    // The writer accepts a folder-style name; the reader is what refuses to hand it out as a file.
    ASSERT_TRUE(writer.add(folder, ""));
    const std::string with_folder = writer.finish();
    auto folder_reader = StoredZipReader::open(with_folder);
    ASSERT_TRUE(folder_reader);
    EXPECT_EQ(std::get<ZipEntryFault>(folder_reader->read(folder, 10)), ZipEntryFault::NotARegularFile) << folder;
  }
}

TEST(StoredZipReader, RefusesArchivesItCannotFindItsWayThrough) {
  const std::string good = two_entry_archive();
  // The fixture has no comment, so the end record is the tail of the archive. Its offsets are 4
  // for the disk number, 8 and 10 for the on-disk and total entry counts, 12 for the directory
  // size, 16 for the directory offset and 20 for the comment length.
  const size_t end = good.size() - kEndOfCentralDirectoryBytes;
  struct Case {
    const char* label;
    std::string bytes;
  };
  auto edited = [&](size_t at, uint32_t value, int width) {
    std::string bytes = good;
    put(bytes, at, value, width);
    return bytes;
  };
  // Each case breaks one field of a good archive. The two count cases keep both counts equal but
  // wrong (3 or 1 against two records), while "counts that disagree" changes only the on-disk
  // count. 0xFFFF and 0xFFFFFFFF are the ZIP64 markers. The last two cases rewrite the directory
  // size at offset 12 so that it reaches into the end record or stops short of the two records.
  const Case cases[] = {
      {"empty", ""},
      {"not an archive", std::string(100, 'x')},
      {"cut before the end record", good.substr(0, good.size() - 1)},
      {"bytes after the end record", good + "x"},
      {"comment longer than the rest", edited(end + 20, 5, 2)},
      {"more entries than the directory holds", [&] {
         std::string bytes = edited(end + 8, 3, 2);
         put(bytes, end + 10, 3, 2);
         return bytes;
       }()},
      {"fewer entries than the directory holds", [&] {
         std::string bytes = edited(end + 8, 1, 2);
         put(bytes, end + 10, 1, 2);
         return bytes;
       }()},
      {"counts that disagree", edited(end + 8, 1, 2)},
      {"another disk", edited(end + 4, 1, 2)},
      {"ZIP64 count", edited(end + 10, 0xFFFF, 2)},
      {"ZIP64 offset", edited(end + 16, 0xFFFFFFFF, 4)},
      {"directory past the end record", edited(end + 12, static_cast<uint32_t>(good.size()), 4)},
      {"directory shorter than its records", edited(end + 12, 10, 4)},
  };
  for (const Case& c : cases) {
    auto reader = StoredZipReader::open(c.bytes);
    ASSERT_FALSE(reader) << c.label;
    // Every archive-level failure gives the same message; the streamed label says which case
    // failed.
    EXPECT_EQ(reader.error(), "Invalid ZIP archive") << c.label;
  }
  // An archive comment of the length its record gives is fine.
  std::string commented = edited(end + 20, 4, 2) + "note";
  auto reader = StoredZipReader::open(commented);
  ASSERT_TRUE(reader);
  EXPECT_EQ(read_text(*reader, "spritesheet.png"), "sheet bytes");
}

}  // namespace
}  // namespace vintra::zip
