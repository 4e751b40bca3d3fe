// Reads a command's named arguments from the page's JSON argument object.
//
// Strict where the page could be wrong: integers refuse fractions, exponents,
// signs and values out of range; byte arrays take only whole numbers 0..255;
// a record inside a list refuses unknown, missing and repeated keys. The whole
// body must be well-formed JSON (UTF-8, no lone surrogates, nesting at most
// 128 deep) and a key given twice at the top level makes the call ill-formed,
// since either reading of it would hide a fault of the caller. Keys the
// command does not read are ignored.
//
// The first argument read decides whether the body is an object at all; a
// failure names the argument being read and the command, as the page's only
// sign that its own call was wrong.
//
// A byte array of 33,554,432 numbers arrives as a body of ~120 MB, so the
// reader indexes only the top-level keys and parses each value straight from
// the body: memory beyond the body is the decoded value itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/channel.h"
#include "lib/result.h"

namespace vintra {

// The most numbers one byte-array argument may hold (a sheet of 8,388,608 pixels).
inline constexpr size_t kMaxByteArrayLength = 33'554'432;

namespace json_detail {
struct Span {
  const char* begin = nullptr;
  const char* end = nullptr;
};
struct Entry {
  std::string key;
  Span value;
  bool read = false;
};
// Reads the members of a well-formed JSON object; fails with a description
// (including a repeated key).
Result<std::vector<Entry>> scan_object(std::string_view text);
}  // namespace json_detail

// The text of the host's argument error: it names the key and the command.
Failure argument_error(std::string_view command, std::string_view key, std::string_view detail);

// What a record inside a list argument is called in failure texts, and how
// many fields it has: a record may also come as an array of its field values
// in declared order, and then it must hold exactly that many.
struct RecordShape {
  std::string_view name;  // "GifInputFrame"
  size_t fields = 0;
};

// The fields of one record inside a list argument, read by key from an object
// or by position from an array (so reads must come in declared order); reads
// set the first error.
class RecordReader {
 public:
  void text(std::string_view key, std::string& out);
  void u32(std::string_view key, uint32_t& out);
  void u64(std::string_view key, uint64_t& out);
  void boolean(std::string_view key, bool& out);
  void bytes(std::string_view key, std::vector<uint8_t>& out);

 private:
  friend class ArgReader;
  RecordReader(std::vector<json_detail::Entry> entries, bool positional, RecordShape shape)
      : entries_(std::move(entries)), positional_(positional), shape_(shape) {}
  const json_detail::Entry* take(std::string_view key);
  std::string length_error() const;
  template <class T, class Parse>
  void read(std::string_view key, T& out, Parse parse);
  std::optional<std::string> finish();

  std::vector<json_detail::Entry> entries_;
  bool positional_ = false;
  RecordShape shape_;
  size_t next_ = 0;
  std::optional<std::string> error_;
};

class ArgReader {
 public:
  // `request` must outlive the reader; its body is read in place.
  ArgReader(const Request& request, std::string_view command);

  Result<std::string> text(std::string_view key);
  Result<uint32_t> u32(std::string_view key);
  Result<uint64_t> u64(std::string_view key);
  Result<bool> boolean(std::string_view key);
  // Absent or null gives none.
  Result<std::optional<uint64_t>> optional_u64(std::string_view key);
  Result<std::optional<bool>> optional_bool(std::string_view key);
  // Up to kMaxByteArrayLength numbers 0..255.
  Result<std::vector<uint8_t>> bytes(std::string_view key);

  // A list of records: `fill(RecordReader&, T&)` reads one record's fields.
  template <class T, class Fill>
  Result<std::vector<T>> records(std::string_view key, RecordShape shape, Fill fill) {
    auto items = record_entries(key);
    if (!items) return std::move(items).failure();
    std::vector<T> out;
    out.reserve(items->size());
    for (size_t i = 0; i < items->size(); ++i) {
      RecordReader record(std::move((*items)[i].entries), (*items)[i].positional, shape);
      T value{};
      fill(record, value);
      if (auto error = record.finish()) return argument_error(command_, key, "item " + std::to_string(i) + ": " + *error);
      out.push_back(std::move(value));
    }
    return out;
  }

 private:
  // The argument's value, or the failure for a missing or unreadable one.
  Result<json_detail::Span> find(std::string_view key, bool required);
  struct RecordItem {
    std::vector<json_detail::Entry> entries;  // keyless for an array
    bool positional = false;
  };
  Result<std::vector<RecordItem>> record_entries(std::string_view key);
  template <class T, class Parse>
  Result<T> read(std::string_view key, Parse parse);
  template <class T, class Parse>
  Result<std::optional<T>> read_optional(std::string_view key, Parse parse);

  const Request& request_;
  std::string command_;
  bool scanned_ = false;
  std::optional<std::string> body_error_;
  std::vector<json_detail::Entry> entries_;
};

}  // namespace vintra
