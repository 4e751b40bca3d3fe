#include "files/project_parser.h"

#include <glib.h>
#include <simdjson.h>

#include <algorithm>
#include <array>
#include <bit>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "files/project_rules.h"
#include "lib/large_buffer.h"
#include "lib/utf8.h"

namespace vintra {
namespace {

namespace od = simdjson::ondemand;
using simdjson::error_code;

static_assert(kProjectTextPadding >= simdjson::SIMDJSON_PADDING);

// A record of the project format: its keys in declared order, which of them an
// object must hold, and how many leading values its array form must hold.
struct RecordSpec {
  std::string_view expected;  // "struct Layer"
  std::string_view keys[9];
  std::size_t key_count;
  std::size_t required_in_object;  // the first this many keys
  std::size_t required_in_array;   // the first this many values

  int index_of(std::string_view key) const {
    for (std::size_t i = 0; i < key_count; ++i) {
      if (keys[i] == key) return int(i);
    }
    return -1;
  }
  bool is_optional(std::size_t index) const { return index >= required_in_object; }
};

constexpr RecordSpec kProjectSpec{
    "struct Project",
    {"format", "version", "name", "width", "height", "pixels", "layers", "frames", "tags"},
    9, 5, 8};
constexpr RecordSpec kLayerSpec{
    "struct Layer", {"id", "name", "visible", "locked", "opacity", "blendMode"}, 6, 5, 5};
constexpr RecordSpec kFrameSpec{"struct Frame", {"id", "durationMs", "cels"}, 3, 3, 3};
constexpr RecordSpec kTagSpec{
    "struct AnimationTag", {"id", "name", "frameIds", "direction"}, 4, 3, 3};

// Most of a number literal worth quoting back in a failure text.
constexpr std::size_t kQuotedLiteralBytes = 32;

// A JSON failure: what went wrong and where (null: at the end of the text).
struct JsonFailure {
  std::string message;
  const char* at = nullptr;
};

bool is_json_space(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

// Characters in a UTF-8 text: every byte but the continuation bytes, counted a
// word at a time because a hostile text can put 64 MiB on one line.
std::size_t count_characters(const char* begin, const char* end) {
  std::size_t continuation = 0;
  const char* p = begin;
  for (; p + 8 <= end; p += 8) {
    uint64_t word;
    std::memcpy(&word, p, 8);
    // Continuation bytes have their top bit set and the next one clear.
    continuation += std::popcount(word & ~(word << 1) & 0x8080808080808080ull);
  }
  for (; p < end; ++p) continuation += (static_cast<unsigned char>(*p) & 0xC0) == 0x80;
  return std::size_t(end - begin) - continuation;
}

// The failure text with its line and column. Computed only on failure, so the
// reading itself never tracks lines.
std::string with_position(const JsonFailure& failure, std::string_view text) {
  std::size_t offset = failure.at ? std::size_t(failure.at - text.data()) : text.size();
  offset = std::min(offset, text.size());
  const char* end = text.data() + offset;
  std::size_t line = 1;
  const char* line_start = text.data();
  while (const void* newline = std::memchr(line_start, '\n', std::size_t(end - line_start))) {
    ++line;
    line_start = static_cast<const char*>(newline) + 1;
  }
  // Columns count characters, not bytes, so that they match what an editor shows.
  std::size_t column = 1 + count_characters(line_start, end);
  return failure.message + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

// The JSON reader refuses a text whose outer brackets do not close at its end
// before looking inside; tell text after a closed value from a value left open.
JsonFailure unbalanced_failure(std::string_view text) {
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end && is_json_space(*p)) ++p;
  std::size_t depth = 0;
  bool in_string = false;
  for (; p < end; ++p) {
    char c = *p;
    if (in_string) {
      if (c == '\\') {
        ++p;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '{' || c == '[') {
      ++depth;
    } else if (c == '}' || c == ']') {
      if (depth == 0 || --depth == 0) {
        ++p;
        while (p < end && is_json_space(*p)) ++p;
        return {p < end ? "trailing characters" : "syntax error", p};
      }
    }
  }
  return {"end of input while parsing a value", nullptr};
}

// Words a failure of the JSON reader itself (malformed text) found at `at`.
JsonFailure syntax_failure(error_code e, const char* at, std::string_view text) {
  switch (e) {
    case simdjson::INCOMPLETE_ARRAY_OR_OBJECT: return unbalanced_failure(text);
    case simdjson::EMPTY: return {"end of input while parsing a value", nullptr};
    case simdjson::UTF8_ERROR: return {"invalid UTF-8", text.data() + first_invalid_utf8(text).value_or(text.size())};
    case simdjson::UNCLOSED_STRING: return {"end of input while parsing a string", nullptr};
    case simdjson::STRING_ERROR: return {"invalid escape in string", at};
    case simdjson::UNESCAPED_CHARS: return {"control character (\\u0000-\\u001F) found while parsing a string", at};
    case simdjson::NUMBER_ERROR: return {"invalid number", at};
    case simdjson::NUMBER_OUT_OF_RANGE: return {"number out of range", at};
    case simdjson::T_ATOM_ERROR:
    case simdjson::F_ATOM_ERROR:
    case simdjson::N_ATOM_ERROR: return {"expected value", at};
    case simdjson::DEPTH_ERROR: return {"recursion limit exceeded", at};
    case simdjson::TAPE_ERROR: return {"syntax error", at};
    default: return {simdjson::error_message(e), at};
  }
}

// What becomes of an escaped surrogate without its partner, which the JSON
// reader refuses. An id keeps it, in the three bytes generalised UTF-8 gives
// it, so that ids the page tells apart stay apart here (and count one UTF-16
// unit each); any other text gets U+FFFD, as the page's reader gives it.
enum class LoneSurrogates { Keep, Replace };

// The text of the JSON string token starting at `raw`'s opening quote, as the
// JSON reader decodes it but for lone surrogates. None when the token is
// malformed in any other way.
std::optional<std::string> decode_string_token(std::string_view raw, LoneSurrogates lone) {
  std::string out;
  std::size_t i = 1;
  auto hex4 = [&](std::size_t at) -> int {
    if (at + 4 > raw.size()) return -1;
    int value = 0;
    for (std::size_t k = at; k < at + 4; ++k) {
      const int digit = g_ascii_xdigit_value(raw[k]);
      if (digit < 0) return -1;
      value = value * 16 + digit;
    }
    return value;
  };
  while (i < raw.size()) {
    const char c = raw[i];
    if (c == '"') return out;
    if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;
    if (c != '\\') {
      out += c;
      ++i;
      continue;
    }
    if (i + 1 >= raw.size()) return std::nullopt;
    const char kind = raw[i + 1];
    i += 2;
    switch (kind) {
      case '"': out += '"'; continue;
      case '\\': out += '\\'; continue;
      case '/': out += '/'; continue;
      case 'b': out += '\b'; continue;
      case 'f': out += '\f'; continue;
      case 'n': out += '\n'; continue;
      case 'r': out += '\r'; continue;
      case 't': out += '\t'; continue;
      case 'u': break;
      default: return std::nullopt;
    }
    const int unit = hex4(i);
    if (unit < 0) return std::nullopt;
    i += 4;
    char32_t code_point = char32_t(unit);
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < raw.size() && raw[i] == '\\' && raw[i + 1] == 'u') {
      const int low = hex4(i + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        code_point = 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(low) - 0xDC00);
        i += 6;
      }
    }
    const bool lone_surrogate = code_point >= 0xD800 && code_point <= 0xDFFF;
    append_utf8(out, lone_surrogate && lone == LoneSurrogates::Replace ? char32_t{0xFFFD} : code_point);
  }
  return std::nullopt;
}

// How many ASCII digits start at `p` (none past `end`), eight bytes at a time:
// pixel lists are mostly digits.
std::size_t digit_run(const char* p, const char* end) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  std::size_t n = 0;
  while (std::size_t(end - p) - n >= 8) {
    uint64_t word;
    std::memcpy(&word, p + n, 8);
    // A byte is a digit when its high nibble is 3 and it stays so with 6
    // added. A carry out of a byte over 0xF9 spoils only the bytes above it,
    // which lie past the first byte that is no digit.
    const uint64_t off = ((word & (0xF0 * kOnes)) ^ (0x30 * kOnes)) |
                         (((word + 0x06 * kOnes) & (0xF0 * kOnes)) ^ (0x30 * kOnes));
    const uint64_t not_digit = (((off & (0x7F * kOnes)) + 0x7F * kOnes) | off) & (0x80 * kOnes);
    if (not_digit != 0) return n + std::size_t(std::countr_zero(not_digit)) / 8;
    n += 8;
  }
  while (p + n < end && p[n] >= '0' && p[n] <= '9') ++n;
  return n;
}

// The number of values in the pixel list starting at `p` (its opening
// bracket), when it is written the plain way: integer literals from 0 to
// 4294967295 without sign, fraction, exponent or leading zero, separated by
// commas, with JSON white space around them. None for anything else: the list
// is then read value by value, which finds and words the fault.
std::optional<uint64_t> count_plain_pixels(const char* p, const char* end) {
  constexpr std::string_view kLargest = "4294967295";
  // Ten digits compare as text with the largest value; as two big-endian
  // words, since most pixels (any opaque colour) have ten digits.
  auto above_largest_pixel = [&](const char* digits) {
    uint64_t head;
    uint16_t tail;
    std::memcpy(&head, digits, 8);
    std::memcpy(&tail, digits + 8, 2);
    constexpr uint64_t kLargestHead = 0x3432393439363732ull;  // "42949672"
    constexpr uint16_t kLargestTail = 0x3935;                 // "95"
    head = __builtin_bswap64(head);
    tail = __builtin_bswap16(tail);
    return head > kLargestHead || (head == kLargestHead && tail > kLargestTail);
  };
  auto skip_space = [&] {
    while (p < end && is_json_space(*p)) ++p;
  };
  ++p;
  skip_space();
  if (p < end && *p == ']') return 0;
  uint64_t count = 0;
  for (;;) {
    if (p >= end) return std::nullopt;
    if (*p == '0') {
      ++p;
    } else if (*p >= '1' && *p <= '9') {
      // Digits alone tell the range: literals of equal length compare as text.
      const std::size_t digits = digit_run(p, end);
      if (digits > kLargest.size()) return std::nullopt;
      if (digits == kLargest.size() && above_largest_pixel(p)) return std::nullopt;
      p += digits;
    } else {
      return std::nullopt;
    }
    ++count;
    skip_space();
    if (p >= end) return std::nullopt;
    if (*p == ']') return count;
    if (*p != ',') return std::nullopt;  // a fraction, a digit after a leading zero...
    ++p;
    skip_space();
  }
}

// Streams one project text onto ProjectFacts. Every reading function answers
// false after recording the first failure; the caller then stops at once.
class ProjectReader {
 public:
  ProjectReader(od::document& document, std::string_view text) : doc_(document), text_(text) {}

  bool read(ProjectFacts& project) {
    auto read_field = [&](std::size_t index, od::value& value) { return read_project_field(project, index, value); };
    // Failures before the first token is taken are placed at that token.
    const char* start = text_.data();
    while (start < text_.data() + text_.size() && is_json_space(*start)) ++start;
    od::json_type type;
    if (error_code e = doc_.type().get(type)) return fail_syntax(e, start);
    if (type == od::json_type::object) {
      od::object object;
      if (error_code e = doc_.get_object().get(object)) return fail_syntax(e, start);
      if (!read_object(object, kProjectSpec, read_field)) return false;
    } else if (type == od::json_type::array) {
      od::array array;
      if (error_code e = doc_.get_array().get(array)) return fail_syntax(e, start);
      if (!read_array(array, kProjectSpec, read_field)) return false;
    } else {
      std::string_view token;
      if (error_code e = doc_.raw_json_token().get(token)) return fail_syntax(e, start);
      return fail_type(token, kProjectSpec.expected);
    }
    if (const char* trailing = next_location()) return fail("trailing characters", trailing);
    return true;
  }

  std::string failure_text() const { return with_position({failure_, failure_at_}, text_); }

 private:
  // ---- failures -----------------------------------------------------------

  bool fail(std::string message, const char* at) {
    failure_ = std::move(message);
    failure_at_ = at;
    return false;
  }

  const char* next_location() {
    const char* at = nullptr;
    if (doc_.current_location().get(at)) return nullptr;  // at the end of the text
    return at;
  }

  // Where the container that was just left closes: the last `bracket` before
  // the reader's position, past any white space.
  const char* closing_bracket(char bracket) {
    const char* next = next_location();
    const char* p = next ? next : text_.data() + text_.size();
    while (p > text_.data()) {
      --p;
      if (*p == bracket) return p;
      if (*p != ' ' && *p != '\n' && *p != '\r' && *p != '\t') break;
    }
    return next;
  }

  bool fail_syntax(error_code e, const char* at) {
    if (!at) at = next_location();
    JsonFailure failure = syntax_failure(e, at, text_);
    return fail(std::move(failure.message), failure.at);
  }

  static std::string quoted(std::string_view literal) {
    if (literal.size() > kQuotedLiteralBytes) {
      return "`" + std::string(literal.substr(0, kQuotedLiteralBytes)) + "...`";
    }
    return "`" + std::string(literal) + "`";
  }

  static std::string_view token_of(std::string_view raw) {
    std::size_t end = raw.size();
    while (end > 0 && (raw[end - 1] == ' ' || raw[end - 1] == '\n' || raw[end - 1] == '\r' ||
                       raw[end - 1] == '\t')) {
      --end;
    }
    return raw.substr(0, end);
  }

  static bool is_float_literal(std::string_view token) {
    return token.find_first_of(".eE") != std::string_view::npos;
  }

  // "invalid type: <what was found>, expected <what the record wants>".
  bool fail_type(std::string_view raw, std::string_view expected) {
    std::string_view token = token_of(raw);
    std::string found;
    switch (token.empty() ? '\0' : token.front()) {
      case '"': found = "string"; break;
      case '{': found = "map"; break;
      case '[': found = "sequence"; break;
      case 'n':
        if (token != "null") return fail("expected value", raw.data());
        found = "null";
        break;
      case 't':
      case 'f':
        if (token != "true" && token != "false") return fail("expected value", raw.data());
        found = "boolean " + quoted(token);
        break;
      case '-': case '0': case '1': case '2': case '3': case '4':
      case '5': case '6': case '7': case '8': case '9':
        found = (is_float_literal(token) ? "floating point " : "integer ") + quoted(token);
        break;
      default:
        return fail("expected value", raw.data());
    }
    return fail("invalid type: " + found + ", expected " + std::string(expected), raw.data());
  }

  // A typed read of `value` failed with `e`: a value of another type, or a
  // malformed token.
  bool fail_value(od::value& value, error_code e, std::string_view expected) {
    if (e != simdjson::INCORRECT_TYPE) return fail_syntax(e, value.raw_json_token().data());
    return fail_type(value.raw_json_token(), expected);
  }

  // ---- scalar fields ------------------------------------------------------

  bool read_string(od::value& value, std::string_view& out, LoneSurrogates lone = LoneSurrogates::Replace) {
    error_code e = value.get_string().get(out);
    if (!e) return true;
    if (e == simdjson::STRING_ERROR) {
      // The JSON reader refuses lone surrogates; every other fault of the
      // token it refuses here too.
      if (std::optional<std::string> decoded = decode_string_token(value.raw_json_token(), lone)) {
        out = decoded_texts_.emplace_back(std::move(*decoded));
        return true;
      }
    }
    return fail_value(value, e, "a string");
  }

  bool read_id(od::value& value, std::string_view& out) { return read_string(value, out, LoneSurrogates::Keep); }

  bool read_bool(od::value& value) {
    bool ignored;
    if (error_code e = value.get_bool().get(ignored)) return fail_value(value, e, "a boolean");
    return true;
  }

  bool read_real(od::value& value, double& out) {
    if (error_code e = value.get_double().get(out)) return fail_value(value, e, "f64");
    return true;
  }

  // Integer literals only, 0..4294967295: "7.0", "7e0" and "-0" are refused.
  bool read_u32(od::value& value, uint32_t& out) {
    uint64_t number;
    error_code e = value.get_uint64().get(number);
    if (!e && number <= UINT32_MAX) {
      out = uint32_t(number);
      return true;
    }
    return fail_u32(value, e);
  }

  bool fail_u32(od::value& value, error_code e) {
    std::string_view raw = value.raw_json_token();
    std::string_view token = token_of(raw);
    bool numeric = !token.empty() && (token.front() == '-' || (token.front() >= '0' && token.front() <= '9'));
    if (!numeric) return fail_value(value, e, "u32");
    double ignored;
    if (error_code syntax = value.get_double().get(ignored); syntax && syntax != simdjson::NUMBER_OUT_OF_RANGE) {
      return fail("invalid number", raw.data());
    }
    if (is_float_literal(token)) return fail_type(raw, "u32");
    return fail("invalid value: integer " + quoted(token) + ", expected u32", raw.data());
  }

  // ---- lists --------------------------------------------------------------

  template <class ReadItem>
  bool read_list(od::value& value, ReadItem&& read_item) {
    od::array array;
    if (error_code e = value.get_array().get(array)) return fail_value(value, e, "a sequence");
    for (auto element : array) {
      od::value item;
      if (error_code e = std::move(element).get(item)) return fail_syntax(e, nullptr);
      if (!read_item(item)) return false;
    }
    return true;
  }

  // Pixel values are range-checked and counted, never kept.
  bool count_pixels(od::value& value, uint64_t& count) {
    // Nearly every list is written the plain way, and scanning it directly
    // takes a fraction of the time of walking it value by value.
    std::string_view token = value.raw_json_token();
    if (!token.empty() && token.front() == '[') {
      if (std::optional<uint64_t> plain = count_plain_pixels(token.data(), text_.data() + text_.size())) {
        od::array array;
        if (error_code e = value.get_array().get(array)) return fail_syntax(e, nullptr);
        if (error_code e = array.raw_json().error()) return fail_syntax(e, nullptr);
        count = *plain;
        return true;
      }
    }
    od::array array;
    if (error_code e = value.get_array().get(array)) return fail_value(value, e, "a sequence");
    uint64_t n = 0;
    for (auto element : array) {
      od::value item;
      if (error_code e = std::move(element).get(item)) return fail_syntax(e, nullptr);
      uint64_t pixel;
      error_code e = item.get_uint64().get(pixel);
      if (e || pixel > UINT32_MAX) return fail_u32(item, e);
      ++n;
    }
    count = n;
    return true;
  }

  template <class Item, class ReadOne>
  bool read_fact_list(od::value& value, ListFacts<Item>& list, uint64_t keep, ReadOne&& read_one) {
    list.present = true;
    return read_list(value, [&](od::value& element) {
      Item item;
      if (!read_one(element, item)) return false;
      if (list.keeps_next(keep)) list.items.push_back(std::move(item));
      ++list.count;
      return true;
    });
  }

  // ---- records ------------------------------------------------------------

  // Reads a record given as an object or as an array of its values. An
  // optional field given as null is left absent.
  template <class ReadField>
  bool read_record(od::value& value, const RecordSpec& spec, ReadField&& read_field) {
    od::json_type type;
    if (error_code e = value.type().get(type)) return fail_syntax(e, nullptr);
    if (type == od::json_type::object) {
      od::object object;
      if (error_code e = value.get_object().get(object)) return fail_syntax(e, nullptr);
      return read_object(object, spec, read_field);
    }
    if (type == od::json_type::array) {
      od::array array;
      if (error_code e = value.get_array().get(array)) return fail_syntax(e, nullptr);
      return read_array(array, spec, read_field);
    }
    return fail_type(value.raw_json_token(), spec.expected);
  }

  template <class ReadField>
  bool read_field_value(od::value& value, const RecordSpec& spec, std::size_t index, ReadField& read_field) {
    if (spec.is_optional(index)) {
      // A token that is not exactly null is left to the field's own reading,
      // which words the failure.
      bool is_null = false;
      if (!value.is_null().get(is_null) && is_null) return true;
    }
    return read_field(index, value);
  }

  template <class ReadField>
  bool read_object(od::object& object, const RecordSpec& spec, ReadField& read_field) {
    std::array<bool, 9> seen{};
    for (auto member : object) {
      od::field field;
      if (error_code e = std::move(member).get(field)) return fail_syntax(e, nullptr);
      const char* key_at = field.key().raw() - 1;
      std::string_view key;
      if (error_code e = field.unescaped_key().get(key)) return fail_syntax(e, key_at);
      int index = spec.index_of(key);
      if (index < 0) return fail_unknown_field(key, spec, key_at);
      if (seen[index]) return fail("duplicate field `" + std::string(key) + "`", key_at);
      seen[index] = true;
      if (!read_field_value(field.value(), spec, std::size_t(index), read_field)) return false;
    }
    for (std::size_t i = 0; i < spec.required_in_object; ++i) {
      if (!seen[i]) return fail("missing field `" + std::string(spec.keys[i]) + "`", closing_bracket('}'));
    }
    return true;
  }

  template <class ReadField>
  bool read_array(od::array& array, const RecordSpec& spec, ReadField& read_field) {
    std::size_t index = 0;
    for (auto element : array) {
      od::value value;
      if (error_code e = std::move(element).get(value)) return fail_syntax(e, nullptr);
      if (index == spec.key_count) {
        return fail("invalid length, expected " + elements_text(spec), value.raw_json_token().data());
      }
      if (!read_field_value(value, spec, index, read_field)) return false;
      ++index;
    }
    if (index < spec.required_in_array) {
      return fail("invalid length " + std::to_string(index) + ", expected " + elements_text(spec),
                  closing_bracket(']'));
    }
    return true;
  }

  static std::string elements_text(const RecordSpec& spec) {
    return std::string(spec.expected) + " with " + std::to_string(spec.key_count) + " elements";
  }

  bool fail_unknown_field(std::string_view key, const RecordSpec& spec, const char* at) {
    std::string text = "unknown field " + quoted_key(key) + ", expected one of ";
    for (std::size_t i = 0; i < spec.key_count; ++i) {
      if (i > 0) text += ", ";
      text += "`" + std::string(spec.keys[i]) + "`";
    }
    return fail(std::move(text), at);
  }

  static std::string quoted_key(std::string_view key) {
    // Keys are quoted back whole unless absurdly long; cut on a character boundary.
    constexpr std::size_t kMaxQuotedKey = 64;
    if (key.size() <= kMaxQuotedKey) return "`" + std::string(key) + "`";
    std::size_t cut = kMaxQuotedKey;
    while (cut > 0 && (static_cast<unsigned char>(key[cut]) & 0xC0) == 0x80) --cut;
    return "`" + std::string(key.substr(0, cut)) + "...`";
  }

  // ---- the four records ---------------------------------------------------

  bool read_project_field(ProjectFacts& p, std::size_t index, od::value& value) {
      switch (index) {
        case 0: return read_string(value, p.format);
        case 1: return read_u32(value, p.version);
        case 2: return read_string(value, p.name);
        case 3: return read_u32(value, p.width);
        case 4: return read_u32(value, p.height);
        case 5: {
          uint64_t count = 0;
          if (!count_pixels(value, count)) return false;
          p.pixel_count = count;
          return true;
        }
        case 6:
          return read_fact_list(value, p.layers, kMaxLayers,
                                [this](od::value& v, LayerFacts& layer) { return read_layer(v, layer); });
        case 7:
          return read_fact_list(value, p.frames, kMaxFrames,
                                [this](od::value& v, FrameFacts& frame) { return read_frame(v, frame); });
        default:
          return read_fact_list(value, p.tags, kMaxTags,
                                [this](od::value& v, TagFacts& tag) { return read_tag(v, tag); });
      }
  }

  bool read_layer(od::value& value, LayerFacts& layer) {
    return read_record(value, kLayerSpec, [&](std::size_t index, od::value& field) -> bool {
      switch (index) {
        case 0: return read_id(field, layer.id);
        case 1: return read_string(field, layer.name);
        case 2:
        case 3: return read_bool(field);
        case 4: return read_real(field, layer.opacity);
        default: return read_string(field, layer.blend_mode.emplace());
      }
    });
  }

  bool read_frame(od::value& value, FrameFacts& frame) {
    return read_record(value, kFrameSpec, [&](std::size_t index, od::value& field) -> bool {
      switch (index) {
        case 0: return read_id(field, frame.id);
        case 1: return read_u32(field, frame.duration_ms);
        default:
          return read_list(field, [&](od::value& cel) {
            uint64_t length = 0;
            if (!count_pixels(cel, length)) return false;
            frame.shortest_cel = frame.cel_count == 0 ? length : std::min(frame.shortest_cel, length);
            frame.longest_cel = std::max(frame.longest_cel, length);
            ++frame.cel_count;
            return true;
          });
      }
    });
  }

  bool read_tag(od::value& value, TagFacts& tag) {
    return read_record(value, kTagSpec, [&](std::size_t index, od::value& field) -> bool {
      switch (index) {
        case 0: return read_id(field, tag.id);
        case 1: return read_string(field, tag.name);
        case 2:
          return read_list(field, [&](od::value& id_value) {
            std::string_view id;
            if (!read_id(id_value, id)) return false;
            if (tag.frame_id_count < kMaxTagFrameIds) tag.frame_ids.push_back(id);
            ++tag.frame_id_count;
            return true;
          });
        default: return read_string(field, tag.direction.emplace());
      }
    });
  }

  od::document& doc_;
  std::string_view text_;
  // Texts the JSON reader could not give, decoded here; a deque keeps the
  // views into them valid as more are added.
  std::deque<std::string> decoded_texts_;
  std::string failure_;
  const char* failure_at_ = nullptr;
};

ProjectParse parse_padded(od::parser& parser, simdjson::padded_string_view padded) {
  // Failure positions are offsets into the buffer the reader walks.
  std::string_view text = padded;
  od::document document;
  ProjectFacts facts;
  if (error_code e = parser.iterate(padded).get(document)) {
    return {std::nullopt, with_position(syntax_failure(e, nullptr, text), text)};
  }
  ProjectReader reader(document, text);
  if (!reader.read(facts)) return {std::nullopt, reader.failure_text()};
  if (std::optional<std::string> broken = check_project_rules(facts)) return {std::nullopt, std::move(*broken)};
  ProjectSummary summary;
  summary.version = facts.version;
  summary.name = std::string(facts.name);
  summary.width = facts.width;
  summary.height = facts.height;
  summary.layer_count = uint32_t(facts.layers.count);
  summary.frame_count = uint32_t(facts.frames.count);
  summary.tag_count = uint32_t(facts.tags.count);
  return {std::move(summary), {}};
}

}  // namespace

// A JSON parser keeps its index buffers (four bytes per byte of text) between
// calls, and a reader keeps the padded buffer for texts that come without room
// to spare. Taking them afresh on each call cost more in page faults than the
// reading itself for the largest texts, so readers are kept warm: one per
// thread reading at the moment, reused most recently used first, and freed once
// left idle for kProjectReaderIdleRelease, so that a burst of large texts does
// not keep hundreds of megabytes for the life of the process.
struct WarmProjectReader {
  od::parser parser;
  std::unique_ptr<char[]> buffer;
  std::size_t buffer_capacity = 0;
  std::chrono::steady_clock::time_point idle_since;

  // A buffer of at least `size` bytes plus the padding the parser reads past them.
  char* buffer_for(std::size_t size) {
    const std::size_t needed = size + kProjectTextPadding;
    if (buffer_capacity < needed) {
      buffer.reset();  // the old one goes before the new one is taken
      buffer.reset(new char[needed]);
      buffer_capacity = needed;
      prefer_huge_pages(buffer.get(), buffer_capacity);
    }
    return buffer.get();
  }
};

namespace {

class WarmProjectReaders {
 public:
  std::unique_ptr<WarmProjectReader> take() {
    {
      std::lock_guard guard(mutex_);
      if (!idle_.empty()) {
        std::unique_ptr<WarmProjectReader> reader = std::move(idle_.back());
        idle_.pop_back();
        return reader;
      }
    }
    return std::make_unique<WarmProjectReader>();
  }

  void give_back(std::unique_ptr<WarmProjectReader> reader) {
    reader->idle_since = std::chrono::steady_clock::now();
    std::lock_guard guard(mutex_);
    idle_.push_back(std::move(reader));
    if (!janitor_started_) {
      janitor_started_ = true;
      // Never joined: the readers outlive every caller and the process ends
      // with the janitor asleep.
      std::thread([this] { release_when_idle(); }).detach();
    }
    wake_.notify_one();
  }

  std::size_t release_idle(std::chrono::steady_clock::time_point now) {
    std::vector<std::unique_ptr<WarmProjectReader>> expired;
    {
      std::lock_guard guard(mutex_);
      expired = take_expired(now);
    }
    return expired.size();  // freed here, outside the lock
  }

  std::size_t idle_count() {
    std::lock_guard guard(mutex_);
    return idle_.size();
  }

 private:
  // The idle list is ordered by the time each reader came back, oldest first.
  std::vector<std::unique_ptr<WarmProjectReader>> take_expired(std::chrono::steady_clock::time_point now) {
    std::vector<std::unique_ptr<WarmProjectReader>> expired;
    auto first_kept = idle_.begin();
    while (first_kept != idle_.end() && (*first_kept)->idle_since + kProjectReaderIdleRelease <= now) ++first_kept;
    std::move(idle_.begin(), first_kept, std::back_inserter(expired));
    idle_.erase(idle_.begin(), first_kept);
    return expired;
  }

  void release_when_idle() {
    std::unique_lock lock(mutex_);
    for (;;) {
      if (idle_.empty()) {
        wake_.wait(lock);
        continue;
      }
      const auto deadline = idle_.front()->idle_since + kProjectReaderIdleRelease;
      if (wake_.wait_until(lock, deadline) != std::cv_status::timeout) continue;
      std::vector<std::unique_ptr<WarmProjectReader>> expired = take_expired(std::chrono::steady_clock::now());
      lock.unlock();
      expired.clear();
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<std::unique_ptr<WarmProjectReader>> idle_;
  bool janitor_started_ = false;
};

WarmProjectReaders& warm_readers() {
  // Deliberately never destroyed: a pool thread may still be reading while
  // the process exits.
  static WarmProjectReaders* readers = new WarmProjectReaders;
  return *readers;
}

struct ReaderLease {
  std::unique_ptr<WarmProjectReader> reader = warm_readers().take();
  ReaderLease() = default;
  ReaderLease(const ReaderLease&) = delete;
  ReaderLease& operator=(const ReaderLease&) = delete;
  ~ReaderLease() { warm_readers().give_back(std::move(reader)); }
};

}  // namespace

ProjectTextBuffer::ProjectTextBuffer(std::size_t size) : reader_(warm_readers().take()), size_(size) {
  data_ = reader_->buffer_for(size);
}

ProjectTextBuffer::~ProjectTextBuffer() { warm_readers().give_back(std::move(reader_)); }

ProjectParse ProjectTextBuffer::parse() {
  if (size_ > kMaxProjectBytes) return {std::nullopt, kProjectTooLarge};
  // Zeroed for the same reason as in parse_roomy_text: the buffer holds
  // whatever earlier texts left.
  std::memset(data_ + size_, 0, kProjectTextPadding);
  return parse_padded(reader_->parser, simdjson::padded_string_view(data_, size_, size_ + kProjectTextPadding));
}

std::size_t release_idle_project_readers(std::chrono::steady_clock::time_point now) {
  return warm_readers().release_idle(now);
}

std::size_t idle_project_readers() { return warm_readers().idle_count(); }

ProjectParse parse_project(std::string_view text) {
  if (text.size() > kMaxProjectBytes) return {std::nullopt, kProjectTooLarge};
  ProjectTextBuffer copy(text.size());
  std::memcpy(copy.data(), text.data(), text.size());
  return copy.parse();
}

namespace {

// `text` must have kProjectTextPadding bytes of room past its end.
ProjectParse parse_roomy_text(std::string& text) {
  // The JSON reader looks at the padding when a text ends early, so its answer
  // to a broken text would depend on whatever lay there: the room is zeroed
  // (written as content and taken back, which leaves the bytes in place).
  const std::size_t size = text.size();
  text.append(kProjectTextPadding, '\0');
  text.resize(size);
  ReaderLease lease;
  return parse_padded(lease.reader->parser,
                      simdjson::padded_string_view(text.data(), text.size(), text.capacity()));
}

}  // namespace

ProjectParse parse_project_in_place(std::string& text) {
  if (text.size() > kMaxProjectBytes) return {std::nullopt, kProjectTooLarge};
  if (text.capacity() - text.size() < kProjectTextPadding) text.reserve(text.size() + kProjectTextPadding);
  return parse_roomy_text(text);
}

ProjectParse parse_owned_project(std::string& text) {
  if (text.size() > kMaxProjectBytes) return {std::nullopt, kProjectTooLarge};
  // Without room past its end the text is read from a warm copy: cheaper than
  // growing the string, which would take fresh pages for all of it.
  if (text.capacity() - text.size() < kProjectTextPadding) return parse_project(text);
  return parse_roomy_text(text);
}

ProjectNameCheck validate_project_text(std::string_view text) {
  ProjectParse parsed = parse_project(text);
  if (!parsed.ok()) return {std::nullopt, std::move(parsed.error)};
  return {std::move(parsed.project->name), {}};
}

ProjectNameCheck validate_project_text_in_place(std::string& text) {
  ProjectParse parsed = parse_project_in_place(text);
  if (!parsed.ok()) return {std::nullopt, std::move(parsed.error)};
  return {std::move(parsed.project->name), {}};
}

ProjectNameCheck validate_owned_project_text(std::string& text) {
  ProjectParse parsed = parse_owned_project(text);
  if (!parsed.ok()) return {std::nullopt, std::move(parsed.error)};
  return {std::move(parsed.project->name), {}};
}

}  // namespace vintra
