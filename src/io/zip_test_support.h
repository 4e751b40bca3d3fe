// Reads back the archives our writer makes, for tests: each entry's name,
// flags and data, found through the central directory as extractors do.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "io/stored_zip.h"

namespace vintra::testing_support {

// One entry as its central directory record describes it, with the data cut from the archive where
// the entry's local header points.
struct ZipEntry {
  std::string name;
  uint16_t flags = 0;
  uint16_t method = 0;
  uint32_t external_attributes = 0;
  std::string data;
};

// Uses at(), so reading past the archive throws std::out_of_range instead of reading stray memory.
inline uint32_t zip_le(const std::string& bytes, size_t at, int width) {
  uint32_t value = 0;
  for (int i = width - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes.at(at + i));
  return value;
}

inline std::vector<ZipEntry> zip_entries(const std::string& archive) {
  std::vector<ZipEntry> entries;
  // Assumes there is no archive comment: the end record is taken to fill the last
  // kEndOfCentralDirectoryBytes bytes.
  const size_t end = archive.size() - zip::kEndOfCentralDirectoryBytes;
  if (zip_le(archive, end, 4) != zip::kEndOfCentralDirectorySignature) return entries;
  const uint32_t count = zip_le(archive, end + 10, 2);
  size_t at = zip_le(archive, end + 16, 4);
  // Stops after the recorded count or at the first bytes that are not a central header, whichever
  // comes first.
  for (uint32_t i = 0; i < count && zip_le(archive, at, 4) == zip::kCentralHeaderSignature; ++i) {
    ZipEntry entry;
    entry.flags = static_cast<uint16_t>(zip_le(archive, at + 8, 2));
    entry.method = static_cast<uint16_t>(zip_le(archive, at + 10, 2));
    const uint32_t size = zip_le(archive, at + 20, 4);
    const uint32_t name_length = zip_le(archive, at + 28, 2);
    entry.external_attributes = zip_le(archive, at + 38, 4);
    const uint32_t local = zip_le(archive, at + 42, 4);
    entry.name = archive.substr(at + zip::kCentralHeaderBytes, name_length);
    // Data starts after the local header's own name and extra-field lengths, read at local offsets
    // 26 and 28, which need not match the central ones.
    const size_t data_at = local + zip::kLocalHeaderBytes + zip_le(archive, local + 26, 2) + zip_le(archive, local + 28, 2);
    entry.data = archive.substr(data_at, size);
    entries.push_back(std::move(entry));
    // Steps past the fixed part, the name, the extra field (length at offset 30) and the comment
    // (length at offset 32) to the next record.
    at += zip::kCentralHeaderBytes + name_length + zip_le(archive, at + 30, 2) + zip_le(archive, at + 32, 2);
  }
  return entries;
}

}  // namespace vintra::testing_support
