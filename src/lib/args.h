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
// A body over kMaxJsonBodyBytes was cut short on its way: it is refused as a
// whole with kBodyOverLimitText before anything of it is read.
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

// The one JSON value `text` holds, white space around it allowed: the whole
// text is checked (UTF-8, grammar, nesting at most 128 deep) before the span
// of the value is answered. Files read with the record readers start here.
Result<Span> scan_document(std::string_view text);

// The elements of an array span of text that has already been checked.
std::vector<Span> array_items(Span array);

// One checked value read as a field type; the failure describes what was found.
Result<uint32_t> parse_u32(Span value);
Result<uint64_t> parse_u64(Span value);
Result<std::string> parse_text(Span value);
// Any JSON number, read as the nearest double: beyond the double range it is
// infinite, below it zero, and the callers' own range checks decide.
Result<double> parse_double(Span value);
// "a string", "an object", ... for failure texts.
const char* kind_of(Span value);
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
  // A record read from a checked value of a file, nested records included:
  // an object (fields by key) or an array of its field values.
  static Result<RecordReader> of(json_detail::Span value, RecordShape shape);

  void text(std::string_view key, std::string& out);
  void u32(std::string_view key, uint32_t& out);
  void u64(std::string_view key, uint64_t& out);
  void boolean(std::string_view key, bool& out);
  void bytes(std::string_view key, std::vector<uint8_t>& out);
  // The field's value as it stands, for a nested record or a list.
  void value(std::string_view key, json_detail::Span& out);

  // The first failure: a field missing or of the wrong type, an unknown key,
  // or an array of the wrong length. None once every field was read.
  std::optional<std::string> finish();

 private:
  RecordReader(std::vector<json_detail::Entry> entries, bool positional, RecordShape shape)
      : entries_(std::move(entries)), positional_(positional), shape_(shape) {}
  const json_detail::Entry* take(std::string_view key);
  std::string length_error() const;
  template <class T, class Parse>
  void read(std::string_view key, T& out, Parse parse);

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
    auto items = record_readers(key, shape);
    if (!items) return std::move(items).failure();
    std::vector<T> out;
    out.reserve(items->size());
    for (size_t i = 0; i < items->size(); ++i) {
      RecordReader& record = (*items)[i];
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
  Result<std::vector<RecordReader>> record_readers(std::string_view key, RecordShape shape);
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
