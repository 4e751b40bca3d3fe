/*
 * Writes stored ZIP archives by appending each entry's local header and data to one buffer and its
 * central record to another; finish then joins them and adds the end record. Reading goes the
 * other way. open finds the end record from the back and walks the central directory into entries
 * that are views into the archive. read checks one entry's directory fields, its local header and
 * its CRC-32 before it hands out a view of the entry's bytes. Every multi-byte field is
 * little-endian and goes only through the put and get helpers.
 */
#include "io/stored_zip.h"

#include <zlib.h>

#include <algorithm>
#include <optional>

namespace vintra::zip {
namespace {

void put16(std::string& out, uint16_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>(value >> 8);
}

void put32(std::string& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((value >> shift) & 0xFF);
}

// Little-endian fields of an archive; callers have checked that they lie inside it.
uint16_t get16(std::string_view bytes, uint64_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8);
}

uint32_t get32(std::string_view bytes, uint64_t at) {
  return uint32_t{get16(bytes, at)} | uint32_t{get16(bytes, at + 2)} << 16;
}

constexpr uint16_t kFlagEncrypted = 1u << 0;
constexpr uint32_t kDosDirectory = 0x10;
constexpr uint32_t kUnixFileType = 0170000;
constexpr uint32_t kUnixRegularFile = 0100000;
constexpr uint64_t kMaxCommentBytes = 0xFFFF;

// The end record whose comment reaches exactly to the archive's end, the last
// one when several would.
std::optional<uint64_t> find_end_record(std::string_view archive) {
  if (archive.size() < kEndOfCentralDirectoryBytes) return std::nullopt;
  const uint64_t last = archive.size() - kEndOfCentralDirectoryBytes;
  const uint64_t first = last > kMaxCommentBytes ? last - kMaxCommentBytes : 0;
  // Counts down from last to first, both included. Because the test comes before the decrement,
  // the loop reaches first even when it is 0, and the body never sees a wrapped value.
  for (uint64_t at = last + 1; at-- > first;) {
    if (get32(archive, at) == kEndOfCentralDirectorySignature &&
        at + kEndOfCentralDirectoryBytes + get16(archive, at + 20) == archive.size()) {
      return at;
    }
  }
  return std::nullopt;
}

bool is_regular_file(const StoredZipReader::Entry& entry) {
  if (entry.name.ends_with('/') || entry.name.ends_with('\\')) return false;
  if (entry.external_attributes & kDosDirectory) return false;
  // Unix tools keep the mode in the upper half; a mode without a type (as
  // some writers give) counts as a file.
  const uint32_t type = (entry.external_attributes >> 16) & kUnixFileType;
  // Any other type, such as a symbolic link or a device, is refused.
  return type == 0 || type == kUnixRegularFile;
}

}  // namespace

uint32_t crc32_of(std::string_view data) {
  uLong crc = ::crc32(0L, Z_NULL, 0);
  // zlib takes lengths as 32-bit numbers: feed larger data in pieces.
  constexpr size_t kPiece = size_t{1} << 30;
  // Pieces of 2^30 bytes fit in uInt; 3 GiB of data goes in as three pieces, each one carrying on
  // the running CRC.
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
  // The name counts twice because it sits in both the local header and the central record. A first
  // entry with a 5-byte name and 100 data bytes gives 22 + 30 + 46 + 10 + 100 = 208, which is
  // exactly finished_size after the add.
  const uint64_t grown = finished_size() + kLocalHeaderBytes + kCentralHeaderBytes + 2 * uint64_t{name.size()} + data.size();
  if (grown > kMaxArchiveBytes) return fail("ZIP archive too large");

  const uint32_t crc = crc32_of(data);
  // The size check keeps every offset and size below 2^32, and the name check keeps the name
  // length below 2^16, so these narrowing casts lose no bits.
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
  // The Unix mode goes in the upper 16 bits of the external attributes, which is where
  // is_regular_file looks for it when reading.
  put32(central_, kRegularFileMode << 16);
  put32(central_, offset);
  central_ += name;
  ++entries_;
  return {};
}

std::string StoredZipWriter::finish() {
  // The directory follows the last entry's data directly, so its offset is the buffer's size
  // before the append.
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
  // A moved-from string is valid but unspecified, so it is cleared; that leaves the writer empty
  // and ready for a new archive.
  out_.clear();
  central_.clear();
  entries_ = 0;
  return archive;
}

Result<StoredZipReader> StoredZipReader::open(std::string_view archive) {
  const auto invalid = [] { return fail("Invalid ZIP archive"); };
  const auto end = find_end_record(archive);
  if (!end) return invalid();
  // These fields sit at fixed offsets in the 22-byte end record, which find_end_record has already
  // shown to lie inside the archive.
  const uint16_t this_disk = get16(archive, *end + 4);
  const uint16_t directory_disk = get16(archive, *end + 6);
  const uint16_t here = get16(archive, *end + 8);
  const uint16_t count = get16(archive, *end + 10);
  const uint32_t directory_size = get32(archive, *end + 12);
  const uint32_t directory_offset = get32(archive, *end + 16);
  // Counts and places at their highest value stand for ZIP64 records.
  if (this_disk != 0 || directory_disk != 0 || here != count || count == 0xFFFF || directory_size == 0xFFFFFFFF ||
      directory_offset == 0xFFFFFFFF) {
    return invalid();
  }
  // Adding in 64 bits keeps an offset and a size near 2^32 from wrapping around to a small end.
  const uint64_t directory_end = uint64_t{directory_offset} + directory_size;
  if (directory_end > *end) return invalid();

  std::vector<Entry> entries;
  entries.reserve(count);
  uint64_t at = directory_offset;
  for (uint32_t i = 0; i < count; ++i) {
    // Each central record must start with its signature, and its fixed 46 bytes must lie inside
    // the directory before any field is read.
    if (at + kCentralHeaderBytes > directory_end || get32(archive, at) != kCentralHeaderSignature) return invalid();
    const uint64_t name_length = get16(archive, at + 28);
    // The name, extra field and comment lengths at offsets 28, 30 and 32 give the record's full
    // length; the next record starts right after it.
    const uint64_t record_end = at + kCentralHeaderBytes + name_length + get16(archive, at + 30) + get16(archive, at + 32);
    if (record_end > directory_end) return invalid();
    Entry entry;
    entry.name = archive.substr(at + kCentralHeaderBytes, name_length);
    entry.made_by = get16(archive, at + 4);
    entry.flags = get16(archive, at + 8);
    entry.method = get16(archive, at + 10);
    entry.crc = get32(archive, at + 16);
    entry.compressed_size = get32(archive, at + 20);
    entry.size = get32(archive, at + 24);
    entry.external_attributes = get32(archive, at + 38);
    entry.local_header_offset = get32(archive, at + 42);
    entries.push_back(entry);
    at = record_end;
  }
  // The records must fill the stated directory size exactly, with no bytes left over.
  if (at != directory_end) return invalid();
  return StoredZipReader(archive, directory_offset, std::move(entries));
}

std::variant<std::string_view, ZipEntryFault> StoredZipReader::read(std::string_view name, uint64_t limit) const {
  const auto found = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.name == name; });
  if (found == entries_.end()) return ZipEntryFault::Missing;
  const Entry& entry = *found;
  // Directory fields are checked first, so the local header of a refused entry is never read.
  if (entry.method != kMethodStored) return ZipEntryFault::NotStored;
  if (!is_regular_file(entry)) return ZipEntryFault::NotARegularFile;
  if (entry.flags & kFlagEncrypted) return ZipEntryFault::Encrypted;
  if (entry.size > limit) return ZipEntryFault::TooLarge;
  if (entry.compressed_size != entry.size) return ZipEntryFault::Damaged;

  // The local header must agree with the directory on the method and the name.
  const uint64_t local = entry.local_header_offset;
  if (local + kLocalHeaderBytes > directory_offset_ || get32(archive_, local) != kLocalHeaderSignature) {
    return ZipEntryFault::Damaged;
  }
  const uint64_t local_name_length = get16(archive_, local + 26);
  // The local extra field may differ in length from the central one, so the start of the data
  // comes from the local header's own lengths at offsets 26 and 28.
  const uint64_t data_at = local + kLocalHeaderBytes + local_name_length + get16(archive_, local + 28);
  // The bound on data_at is tested before the names are compared. The local name lies before
  // data_at, so short-circuiting keeps the substr inside the archive.
  if (get16(archive_, local + 8) != kMethodStored || data_at + entry.size > directory_offset_ ||
      archive_.substr(local + kLocalHeaderBytes, local_name_length) != entry.name) {
    return ZipEntryFault::Damaged;
  }
  const std::string_view data = archive_.substr(data_at, entry.size);
  if (crc32_of(data) != entry.crc) return ZipEntryFault::Damaged;
  return data;
}

}  // namespace vintra::zip
