// ZIP archives whose entries are stored, never compressed: the atlas bundle
// and the ZIP of frame PNGs. The PNGs inside are already deflated, so a second
// compression would cost time for nothing, and a reader that accepts only
// stored entries stays small enough to trust with outside files.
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

}  // namespace vintra::zip
