#include "files/stored_zip.h"

#include <zlib.h>

#include <algorithm>

namespace vintra::zip {
namespace {

void put16(std::string& out, uint16_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>(value >> 8);
}

void put32(std::string& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((value >> shift) & 0xFF);
}

}  // namespace

uint32_t crc32_of(std::string_view data) {
  uLong crc = ::crc32(0L, Z_NULL, 0);
  // zlib takes lengths as 32-bit numbers: feed larger data in pieces.
  constexpr size_t kPiece = size_t{1} << 30;
  for (size_t at = 0; at < data.size(); at += kPiece) {
    const size_t length = std::min(kPiece, data.size() - at);
    crc = ::crc32(crc, reinterpret_cast<const Bytef*>(data.data() + at), static_cast<uInt>(length));
  }
  return static_cast<uint32_t>(crc);
}

uint64_t StoredZipWriter::finished_size() const {
  return uint64_t{out_.size()} + central_.size() + kEndOfCentralDirectoryBytes;
}

Result<void> StoredZipWriter::add(std::string_view name, std::string_view data) {
  if (name.empty() || name.size() > kMaxNameBytes) return fail("Invalid ZIP entry name");
  if (entries_ >= kMaxEntries) return fail("Too many ZIP entries");
  const uint64_t grown = finished_size() + kLocalHeaderBytes + kCentralHeaderBytes + 2 * uint64_t{name.size()} + data.size();
  if (grown > kMaxArchiveBytes) return fail("ZIP archive too large");

  const uint32_t crc = crc32_of(data);
  const auto offset = static_cast<uint32_t>(out_.size());
  const auto size = static_cast<uint32_t>(data.size());
  const auto name_length = static_cast<uint16_t>(name.size());

  out_.reserve(out_.size() + kLocalHeaderBytes + name.size() + data.size());
  put32(out_, kLocalHeaderSignature);
  put16(out_, kVersionNeeded);
  put16(out_, kFlagUtf8Names);
  put16(out_, kMethodStored);
  put16(out_, kDosTimeMidnight);
  put16(out_, kDosDate1980);
  put32(out_, crc);
  put32(out_, size);  // compressed size: stored, so the same
  put32(out_, size);
  put16(out_, name_length);
  put16(out_, 0);  // extra field length
  out_ += name;
  out_ += data;

  put32(central_, kCentralHeaderSignature);
  put16(central_, kVersionMadeBy);
  put16(central_, kVersionNeeded);
  put16(central_, kFlagUtf8Names);
  put16(central_, kMethodStored);
  put16(central_, kDosTimeMidnight);
  put16(central_, kDosDate1980);
  put32(central_, crc);
  put32(central_, size);
  put32(central_, size);
  put16(central_, name_length);
  put16(central_, 0);  // extra field length
  put16(central_, 0);  // comment length
  put16(central_, 0);  // disk number
  put16(central_, 0);  // internal attributes
  put32(central_, kRegularFileMode << 16);
  put32(central_, offset);
  central_ += name;
  ++entries_;
  return {};
}

std::string StoredZipWriter::finish() {
  const auto directory_offset = static_cast<uint32_t>(out_.size());
  const auto directory_size = static_cast<uint32_t>(central_.size());
  const auto count = static_cast<uint16_t>(entries_);
  out_.reserve(finished_size());
  out_ += central_;
  put32(out_, kEndOfCentralDirectorySignature);
  put16(out_, 0);  // this disk
  put16(out_, 0);  // disk of the central directory
  put16(out_, count);
  put16(out_, count);
  put32(out_, directory_size);
  put32(out_, directory_offset);
  put16(out_, 0);  // comment length
  std::string archive = std::move(out_);
  out_.clear();
  central_.clear();
  entries_ = 0;
  return archive;
}

}  // namespace vintra::zip
