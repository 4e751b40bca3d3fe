// ZIP archives whose entries are stored, never compressed: the atlas bundle
// and the ZIP of frame PNGs. The PNGs inside are already deflated, so a second
// compression would cost time for nothing, and a reader that accepts only
// stored entries stays small enough to trust with outside files.
//
// The reader finds entries through the central directory by their exact
// name and hands out their bytes; an entry's name is only compared, never
// turned into a path, and nothing is ever extracted to the file system.
//
// What the writer puts down is fixed so that the same input always gives the
// same bytes: every entry is a regular file with mode 0644, dated 1980-01-01
// 00:00:00 (DOS date 0x0021, time 0), carries its CRC-32 and the UTF-8 name
// flag (names are UTF-8; without the flag extractors read them in a legacy
// code page), and has no extra field, comment or directory entry. The archive
// has no comment and no ZIP64 records; the format's 32-bit sizes and 16-bit
// counts are the writer's own limits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "lib/result.h"

namespace vintra::zip {

inline constexpr uint32_t kLocalHeaderSignature = 0x04034b50;
inline constexpr uint32_t kCentralHeaderSignature = 0x02014b50;
inline constexpr uint32_t kEndOfCentralDirectorySignature = 0x06054b50;
inline constexpr size_t kLocalHeaderBytes = 30;
inline constexpr size_t kCentralHeaderBytes = 46;
inline constexpr size_t kEndOfCentralDirectoryBytes = 22;

inline constexpr uint16_t kMethodStored = 0;
inline constexpr uint16_t kFlagUtf8Names = 1u << 11;
inline constexpr uint16_t kDosDate1980 = 0x0021;
inline constexpr uint16_t kDosTimeMidnight = 0;
// Version 2.0 both needed to extract and made by, on Unix (high byte 3), so
// that extractors apply the permission bits in the external attributes.
inline constexpr uint16_t kVersionNeeded = 20;
inline constexpr uint16_t kVersionMadeBy = (3u << 8) | 20;
inline constexpr uint32_t kRegularFileMode = 0100644;

inline constexpr size_t kMaxEntries = 0xFFFF;
inline constexpr size_t kMaxNameBytes = 0xFFFF;
inline constexpr uint64_t kMaxArchiveBytes = 0xFFFFFFFFu;

// The CRC-32 of the ZIP format (the polynomial zlib uses).
uint32_t crc32_of(std::string_view data);

// Builds one archive in memory, entry by entry, in the order added.
class StoredZipWriter {
 public:
  // Fails with "Invalid ZIP entry name" (empty, longer than 65,535 bytes),
  // "Too many ZIP entries" or "ZIP archive too large"; the archive is then
  // unchanged.
  Result<void> add(std::string_view name, std::string_view data);

  // Bytes the archive holds so far, before its central directory.
  size_t size() const { return out_.size(); }
  // Bytes the finished archive will hold.
  uint64_t finished_size() const;

  // The whole archive; the writer is left empty.
  std::string finish();

 private:
  std::string out_;
  std::string central_;
  size_t entries_ = 0;
};

// What a reader is told about one entry of an archive.
enum class ZipEntryFault {
  Missing,          // no entry has the name
  NotStored,        // written with a compression method
  NotARegularFile,  // a folder (name ending in "/" or "\\", or marked so) or a link or device (Unix mode)
  Encrypted,
  TooLarge,  // more bytes than the reader's limit
  Damaged,   // headers that disagree or point outside the archive, or a CRC-32 mismatch
};

// One archive in memory, read through its central directory. ZIP64 records,
// archives spanning disks and an end record that is not the archive's last
// are refused; the archive is not copied and must outlive the reader.
class StoredZipReader {
 public:
  struct Entry {
    std::string_view name;
    uint16_t made_by = 0;
    uint16_t flags = 0;
    uint16_t method = 0;
    uint32_t crc = 0;
    uint32_t compressed_size = 0;
    uint32_t size = 0;
    uint32_t external_attributes = 0;
    uint32_t local_header_offset = 0;
  };

  // Fails with "Invalid ZIP archive".
  static Result<StoredZipReader> open(std::string_view archive);

  const std::vector<Entry>& entries() const { return entries_; }

  // The bytes of the first entry named exactly `name`, when it is a stored,
  // unencrypted regular file of at most `limit` bytes whose CRC-32 matches.
  // The bytes are a view into the archive.
  std::variant<std::string_view, ZipEntryFault> read(std::string_view name, uint64_t limit) const;

 private:
  StoredZipReader(std::string_view archive, uint64_t directory_offset, std::vector<Entry> entries)
      : archive_(archive), directory_offset_(directory_offset), entries_(std::move(entries)) {}

  std::string_view archive_;
  uint64_t directory_offset_ = 0;  // local headers and data lie before it
  std::vector<Entry> entries_;
};

}  // namespace vintra::zip
