/*
 * Reads command arguments from a JSON request body without building a document tree. scan_object
 * first checks that the whole text is UTF-8. A Parser then walks it once, decoding keys but
 * keeping each value as a Span of raw bytes that the parse_* functions turn into a typed value on
 * demand. ArgReader scans the body on its first find() and caches either the entries or the error,
 * so later lookups do not rescan. RecordReader applies the same scheme to one array item, taking
 * fields by name from an object or in order from an array, and its finish() reports the first
 * error, a wrong length or an unread field. Spans point into the request body, which must outlive
 * every reader built on it.
 */
#include "lib/args.h"

#include <glib.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#include "lib/large_buffer.h"
#include "lib/utf8.h"

namespace vintra {

// Sizes taken from requests (array lengths, width x height x 4) are computed
// in 64 bits, where no product of two 32-bit values can wrap.
static_assert(sizeof(size_t) == 8, "request sizes are computed in 64 bits");

namespace json_detail {
namespace {

// Limit on object and array nesting, checked on entry to skip_object and skip_array before they
// recurse. Deep input fails with "nesting too deep" instead of growing the stack without bound.
constexpr int kMaxDepth = 128;

bool is_space(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }
// The subtraction is unsigned, so bytes below '0' wrap to large values and is_digit needs just one
// comparison: ' ' (0x20) gives 0xFFFFFFF0, and ':' gives 10.
unsigned digit_value(char c) { return static_cast<unsigned>(static_cast<unsigned char>(c)) - unsigned{'0'}; }
bool is_digit(char c) { return digit_value(c) <= 9u; }


static_assert(std::endian::native == std::endian::little, "digit scanning reads words little-endian");

// How many of the four bytes packed in `word` (first byte lowest) are ASCII
// digits before the first other byte; 4 when all four are.
unsigned leading_digits(uint32_t word) {
  // A byte is a digit when its high nibble is 3 both as it stands and after adding 6, which holds
  // just for 0x30 to 0x39. Any other byte leaves a set bit in its lane, and countr_zero of the
  // lowest such bit, divided by 8, gives that lane. For "12,3" the comma in lane 2 leaves 0x10
  // there, which is bit 20, so the result is 2. A carry out of a lane comes only from a byte of
  // 0xFA or more, which is itself flagged.
  const uint32_t other = ((word & 0xF0F0F0F0u) ^ 0x30303030u) | (((word + 0x06060606u) & 0xF0F0F0F0u) ^ 0x30303030u);
  return other ? static_cast<unsigned>(std::countr_zero(other)) / 8 : 4;
}

// memcpy reads four bytes at any alignment; callers check that four bytes remain before calling.
uint32_t load_word(const char* p) {
  uint32_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// A cursor over one JSON text. Every step checks the end of the text, so no
// padding is needed after the body.
class Parser {
 public:
  Parser(const char* begin, const char* end) : start_(begin), p_(begin), end_(end) {}

  const char* position() const { return p_; }
  bool at_end() const { return p_ == end_; }
  const std::string& error() const { return error_; }

  void skip_space() {
    while (p_ < end_ && is_space(*p_)) ++p_;
  }

  bool expect(char c, const char* what) {
    skip_space();
    if (p_ < end_ && *p_ == c) {
      ++p_;
      return true;
    }
    return fail(what);
  }

  bool peek(char c) {
    skip_space();
    return p_ < end_ && *p_ == c;
  }

  // Returns false so callers can write `return fail(...)` and unwind with the message already
  // recorded.
  bool fail(std::string_view what) {
    if (error_.empty()) {
      error_ = std::string(what) + " at byte " + std::to_string(p_ - start_);
    }
    return false;
  }

  // Dispatches on the first byte. Anything unmatched falls to number(), which rejects it as
  // "expected a value". depth counts enclosing containers and rises by one for each object or
  // array entered.
  bool skip_value(int depth) {
    skip_space();
    if (p_ >= end_) return fail("expected a value");
    switch (*p_) {
      case '{':
        return skip_object(depth + 1);
      case '[':
        return skip_array(depth + 1);
      case '"':
        return string(nullptr);
      case 't':
        return literal("true");
      case 'f':
        return literal("false");
      case 'n':
        return literal("null");
      default:
        return number();
    }
  }

  // Reads a string at the cursor; appends its decoded text to `out` when given.
  bool string(std::string* out) {
    // Callers have already seen the quote through peek(), so it is skipped without a check.
    ++p_;  // opening quote
    for (;;) {
      // The text was checked to be UTF-8 as a whole before any reading.
      const char* run = p_;
      while (p_ < end_) {
        const unsigned char c = static_cast<unsigned char>(*p_);
        // Bytes of 0x80 and above stay in the run; only a quote, a backslash or a control byte
        // ends it, so unescaped text is appended in one call.
        if (c == '"' || c == '\\' || c < 0x20) break;
        ++p_;
      }
      if (out) out->append(run, p_);
      if (p_ >= end_) return fail("unterminated string");
      const unsigned char c = static_cast<unsigned char>(*p_);
      if (c == '"') {
        ++p_;
        return true;
      }
      if (c < 0x20) return fail("control character in string");
      // After an escape, the loop starts a new run.
      if (!escape(out)) return false;
    }
  }

 private:
  bool skip_object(int depth) {
    if (depth > kMaxDepth) return fail("nesting too deep");
    ++p_;
    if (peek('}')) {
      ++p_;
      return true;
    }
    for (;;) {
      if (!peek('"')) return fail("expected a key");
      if (!string(nullptr)) return false;
      if (!expect(':', "expected ':'")) return false;
      if (!skip_value(depth)) return false;
      skip_space();
      if (p_ < end_ && *p_ == ',') {
        ++p_;
        continue;
      }
      return expect('}', "expected ',' or '}'");
    }
  }

  bool skip_array(int depth) {
    if (depth > kMaxDepth) return fail("nesting too deep");
    ++p_;
    if (peek(']')) {
      ++p_;
      return true;
    }
    for (;;) {
      // Pixel lists are long runs of small integers: take "digits," in one step.
      if (end_ - p_ >= 4) {
        const unsigned n = leading_digits(load_word(p_));
        // n < 4 keeps p_[n] inside the loaded word. The leading-zero test sends "01," to number(),
        // which rejects it. For "255,0]" n is 3 and the cursor jumps to the '0'. Items with
        // leading spaces, four or more digits, or a following ']' take the full path.
        if (n > 0 && n < 4 && p_[n] == ',' && (*p_ != '0' || n == 1)) {
          p_ += n + 1;
          continue;
        }
      }
      if (!skip_value(depth)) return false;
      skip_space();
      if (p_ < end_ && *p_ == ',') {
        ++p_;
        continue;
      }
      return expect(']', "expected ',' or ']'");
    }
  }

  bool literal(std::string_view word) {
    // Only the exact bytes are checked. Whatever follows, as in "truex", is left for the caller,
    // whose next expect() fails on it.
    if (static_cast<size_t>(end_ - p_) < word.size() || std::memcmp(p_, word.data(), word.size()) != 0) {
      return fail("expected a value");
    }
    p_ += word.size();
    return true;
  }

  bool number() {
    if (p_ < end_ && *p_ == '-') ++p_;
    if (p_ >= end_ || !is_digit(*p_)) return fail("expected a value");
    if (*p_ == '0') {
      ++p_;
    } else {
      while (p_ < end_ && is_digit(*p_)) ++p_;
    }
    if (p_ < end_ && *p_ == '.') {
      ++p_;
      if (p_ >= end_ || !is_digit(*p_)) return fail("expected a digit after '.'");
      while (p_ < end_ && is_digit(*p_)) ++p_;
    }
    if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
      ++p_;
      if (p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (p_ >= end_ || !is_digit(*p_)) return fail("expected a digit in the exponent");
      while (p_ < end_ && is_digit(*p_)) ++p_;
    }
    // A digit can appear here only after a lone leading '0', because every digit loop above stops
    // at a non-digit. "012" takes the '0', finds no fraction or exponent, then fails here.
    if (p_ < end_ && is_digit(*p_)) return fail("leading zero in a number");
    return true;
  }

  bool hex4(uint32_t& value) {
    if (end_ - p_ < 4) return fail("short \\u escape");
    value = 0;
    for (int i = 0; i < 4; ++i) {
      // g_ascii_xdigit_value accepts either case and gives -1 for a non-hex byte; four digits
      // accumulate as value * 16 + h.
      const int h = g_ascii_xdigit_value(p_[i]);
      if (h < 0) return fail("invalid \\u escape");
      value = value * 16 + static_cast<uint32_t>(h);
    }
    p_ += 4;
    return true;
  }

  bool escape(std::string* out) {
    ++p_;  // backslash
    if (p_ >= end_) return fail("unterminated string");
    char plain = 0;
    switch (*p_) {
      case '"': plain = '"'; break;
      case '\\': plain = '\\'; break;
      case '/': plain = '/'; break;
      case 'b': plain = '\b'; break;
      case 'f': plain = '\f'; break;
      case 'n': plain = '\n'; break;
      case 'r': plain = '\r'; break;
      case 't': plain = '\t'; break;
      case 'u': break;
      default: return fail("invalid escape");
    }
    ++p_;
    // plain stays 0 only for 'u', because no simple escape maps to the NUL byte.
    if (plain) {
      if (out) *out += plain;
      return true;
    }
    uint32_t cp = 0;
    if (!hex4(cp)) return false;
    // A trailing half is accepted only directly after a leading one, which the branch below
    // handles.
    if (cp >= 0xDC00 && cp <= 0xDFFF) return fail("lone trailing surrogate in \\u escape");
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return fail("lone leading surrogate in \\u escape");
      p_ += 2;
      uint32_t low = 0;
      if (!hex4(low)) return false;
      if (low < 0xDC00 || low > 0xDFFF) return fail("lone leading surrogate in \\u escape");
      cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
    }
    if (out) append_utf8(*out, cp);
    return true;
  }

  // Used only to turn the cursor into a byte offset for error messages.
  const char* start_;
  const char* p_;
  const char* end_;
  // Holds the first failure; later fail() calls leave it as it is, so the reported cause is the
  // earliest one.
  std::string error_;
};

}  // namespace

Result<std::vector<Entry>> scan_object(std::string_view text) {
  if (auto invalid = first_invalid_utf8(text)) return fail("invalid UTF-8 at byte " + std::to_string(*invalid));
  Parser parser(text.data(), text.data() + text.size());
  std::vector<Entry> entries;
  if (!parser.expect('{', "expected an object")) return fail(parser.error());
  if (parser.peek('}')) {
    // Cannot fail after the peek; it only moves past the brace.
    parser.expect('}', "");
  } else {
    for (;;) {
      if (!parser.peek('"')) {
        parser.fail("expected a key");
        return fail(parser.error());
      }
      Entry entry;
      if (!parser.string(&entry.key)) return fail(parser.error());
      if (!parser.expect(':', "expected ':'")) return fail(parser.error());
      parser.skip_space();
      entry.value.begin = parser.position();
      // Depth 1 counts the enclosing object, so a value reaches the same depth it would under
      // scan_document.
      if (!parser.skip_value(1)) return fail(parser.error());
      entry.value.end = parser.position();
      entries.push_back(std::move(entry));
      parser.skip_space();
      if (parser.peek(',')) {
        parser.expect(',', "");
        continue;
      }
      if (!parser.expect('}', "expected ',' or '}'")) return fail(parser.error());
      break;
    }
  }
  parser.skip_space();
  if (!parser.at_end()) {
    parser.fail("trailing characters");
    return fail(parser.error());
  }
  std::vector<std::string_view> keys;
  keys.reserve(entries.size());
  for (const Entry& e : entries) keys.push_back(e.key);
  // Sorting views of the keys puts duplicates next to each other; adjacent_find then reports the
  // first duplicate in sorted order, not in text order.
  std::sort(keys.begin(), keys.end());
  auto repeated = std::adjacent_find(keys.begin(), keys.end());
  if (repeated != keys.end()) return fail("key `" + std::string(*repeated) + "` is given more than once");
  return entries;
}

// Checks one complete JSON value of any kind, allowing whitespace around it, and returns the span
// of the value without that whitespace.
Result<Span> scan_document(std::string_view text) {
  if (auto invalid = first_invalid_utf8(text)) return fail("invalid UTF-8 at byte " + std::to_string(*invalid));
  Parser parser(text.data(), text.data() + text.size());
  parser.skip_space();
  Span value{parser.position(), nullptr};
  if (!parser.skip_value(0)) return fail(parser.error());
  value.end = parser.position();
  parser.skip_space();
  if (!parser.at_end()) {
    parser.fail("trailing characters");
    return fail(parser.error());
  }
  return value;
}

// Expects a span already validated as an array, so skip_value's result is not checked. The parser
// starts after '[' and stops at the span's end, just past ']'. Each item span excludes the
// whitespace around it.
std::vector<Span> array_items(Span array) {
  std::vector<Span> items;
  Parser parser(array.begin + 1, array.end);
  if (parser.peek(']')) return items;
  for (;;) {
    parser.skip_space();
    Span item{parser.position(), nullptr};
    parser.skip_value(1);
    item.end = parser.position();
    items.push_back(item);
    if (!parser.peek(',')) return items;
    parser.expect(',', "");
  }
}

// Reads only the first byte, so the span must be a validated, non-empty value; the result names
// its type for error messages.
const char* kind_of(Span value) {
  switch (*value.begin) {
    case '"': return "a string";
    case '{': return "an object";
    case '[': return "an array";
    case 't':
    case 'f': return "a boolean";
    case 'n': return "null";
    default: return "a number";
  }
}

namespace {

// Shows at most the first 24 bytes, followed by "..." when cut, between backticks.
std::string quoted_excerpt(Span value) {
  constexpr size_t kShown = 24;
  const size_t n = static_cast<size_t>(value.end - value.begin);
  std::string shown(value.begin, std::min(n, kShown));
  if (n > kShown) shown += "...";
  return "`" + shown + "`";
}

// Integers are written without sign, fraction or exponent.
Result<uint64_t> parse_unsigned(Span value, uint64_t max, const char* type_name) {
  const std::string expected = std::string("expected ") + type_name;
  // "-1" is shown as text, while a non-number is named by its kind, as in "found a string".
  if (*value.begin == '-') return fail(expected + ", found " + quoted_excerpt(value));
  if (!is_digit(*value.begin)) return fail(expected + ", found " + kind_of(value));
  uint64_t result = 0;
  for (const char* p = value.begin; p < value.end; ++p) {
    // A fraction or an exponent fails here: "1.5" stops at the '.'.
    if (!is_digit(*p)) return fail(expected + ", found " + quoted_excerpt(value));
    const uint64_t digit = static_cast<uint64_t>(*p - '0');
    // result > (max - digit) / 10 is the same test as result * 10 + digit > max, without
    // overflowing. For u32, 429496729 followed by 5 gives 4294967295, while a following 6 fails
    // because (4294967295 - 6) / 10 is 429496728.
    if (result > (max - digit) / 10) return fail(expected + ", found out-of-range " + quoted_excerpt(value));
    result = result * 10 + digit;
  }
  return result;
}

}  // namespace

Result<uint64_t> parse_u64(Span v) {
  return parse_unsigned(v, std::numeric_limits<uint64_t>::max(), "an unsigned 64-bit integer");
}

Result<uint32_t> parse_u32(Span v) {
  auto r = parse_unsigned(v, std::numeric_limits<uint32_t>::max(), "an unsigned 32-bit integer");
  if (!r) return std::move(r).failure();
  // The range check against the uint32 maximum makes this narrowing cast exact.
  return static_cast<uint32_t>(*r);
}

namespace {

Result<bool> parse_bool(Span v) {
  // The span is validated JSON, so a leading 't' or 'f' can only be true or false.
  if (*v.begin == 't') return true;
  if (*v.begin == 'f') return false;
  return fail(std::string("expected a boolean, found ") + kind_of(v));
}

}  // namespace

Result<std::string> parse_text(Span v) {
  if (*v.begin != '"') return fail(std::string("expected a string, found ") + kind_of(v));
  std::string out;
  out.reserve(static_cast<size_t>(v.end - v.begin) - 2);
  Parser parser(v.begin, v.end);
  // Starts at the opening quote, which Parser::string skips.
  if (!parser.string(&out)) return fail(parser.error());
  return out;
}

Result<double> parse_double(Span v) {
  // Checks only the first byte; the rest was validated as a number when the body was scanned.
  if (*v.begin != '-' && !is_digit(*v.begin)) return fail(std::string("expected a number, found ") + kind_of(v));
  // The span is a checked JSON number, which g_ascii_strtod reads in any
  // locale; it needs the digits on their own.
  const std::string digits(v.begin, v.end);
  return g_ascii_strtod(digits.c_str(), nullptr);
}

namespace {

// For the excerpt, extends from the item's start to the next comma, ']' or space, so `1.5` or `07`
// is shown whole instead of the rest of the array.
Failure byte_error(size_t index, const char* start, const char* end, const char* what) {
  const char* stop = start;
  while (stop < end && *stop != ',' && *stop != ']' && !is_space(*stop)) ++stop;
  return fail("expected an integer from 0 to 255 at item " + std::to_string(index) + ", found " +
              (what ? std::string(what) : quoted_excerpt(Span{start, stop})));
}

// The hot path of pixel arguments: one pass, no intermediate values. The span
// is well-formed JSON ending in ']', so every read below stops there. Numbers
// are staged in a small local block and appended in bulk, which keeps the
// loop free of the vector's bookkeeping.
Result<std::vector<uint8_t>> parse_bytes(Span v) {
  if (*v.begin != '[') return fail(std::string("expected an array, found ") + kind_of(v));
  const char* p = v.begin + 1;
  std::vector<uint8_t> out;
  // Each number takes at least two bytes with its separator; reserving the
  // upper bound costs address space only, not resident memory.
  out.reserve(std::min(kMaxByteArrayLength, static_cast<size_t>(v.end - p) / 2 + 1));
  prefer_huge_pages(out.data(), out.capacity());
  constexpr size_t kBlock = 4096;
  uint8_t block[kBlock];
  // staged counts the bytes waiting in block; count is the total accepted so far and the item
  // index used in errors.
  size_t staged = 0;
  size_t count = 0;
  while (is_space(*p)) ++p;
  // An empty array returns before anything is staged.
  if (*p == ']') return out;
  for (;;) {
    const char* element = p;
    unsigned value = 0;
    unsigned digits = 0;
    if (v.end - p >= 4) {
      // Branch-free: the digit count of random pixel values defeats prediction.
      const uint32_t word = load_word(p);
      digits = leading_digits(word);
      if (digits > 0 && digits < 4) {
        // Subtracting '0' from each lane and shifting out the lanes past the digits right-aligns
        // the digits in the top bytes. One multiply-add joins neighbouring digits into two-digit
        // values, and a second joins the pairs. For "255," the lanes after the shift are 0, 2, 5,
        // 5 from low to high, the pairs are 2 and 55, and the value is 2 * 100 + 55 = 255. A
        // borrow from the non-digit lane goes only upward, into lanes the shift removes.
        const uint32_t aligned = (word - 0x30303030u) << (8 * (4 - digits));
        const uint32_t pairs = (aligned * 10 + (aligned >> 8)) & 0x00FF00FFu;
        value = (pairs * 100 + (pairs >> 16)) & 0xFFFFu;
      }
    } else {
      while (digits < 4 && is_digit(p[digits])) value = value * 10 + digit_value(p[digits++]);
    }
    if (digits == 0) {
      // A minus sign shows the item's text; anything else is named by its kind, as in "found a
      // string".
      return byte_error(count, element, v.end, *p == '-' ? nullptr : kind_of(Span{p, v.end}));
    }
    p += digits;
    const char next = *p;
    // Rejects four or more digits, values over 255, leading zeros such as "07", and fractions or
    // exponents such as "1.5" and "2e1", which the digit scan alone would have cut short.
    if (digits == 4 || value > 255 || (*element == '0' && digits > 1) || next == '.' || next == 'e' ||
        next == 'E') {
      return byte_error(count, element, v.end, nullptr);
    }
    // Checked before staging, so the count stops exactly at kMaxByteArrayLength.
    if (count == kMaxByteArrayLength) {
      return fail("more than " + std::to_string(kMaxByteArrayLength) + " numbers in a byte array");
    }
    block[staged++] = static_cast<uint8_t>(value);
    ++count;
    // A full block is flushed in one insert; the last partial block is flushed at the end.
    if (staged == kBlock) {
      out.insert(out.end(), block, block + kBlock);
      staged = 0;
    }
    // In the common case a comma follows the digits directly, which skips the general whitespace
    // step.
    if (next == ',') {
      ++p;
      while (is_space(*p)) ++p;
      continue;
    }
    while (is_space(*p)) ++p;
    if (*p == ',') {
      ++p;
      while (is_space(*p)) ++p;
      continue;
    }
    // Anything other than a comma here is the closing ']', since the span was validated as an
    // array.
    out.insert(out.end(), block, block + staged);
    return out;  // at ']'
  }
}

}  // namespace
}  // namespace json_detail

using json_detail::Entry;
using json_detail::Span;

Failure argument_error(std::string_view command, std::string_view key, std::string_view detail) {
  std::string text = "invalid args `";
  text += key;
  text += "` for command `";
  text += command;
  text += "`: ";
  text += detail;
  return Failure{std::move(text)};
}

ArgReader::ArgReader(const Request& request, std::string_view command)
    : request_(request), command_(command) {}

// The raw-body and size checks run first on every call, and the over-limit case returns
// kBodyOverLimitText without the usual argument prefix. The body is scanned only on the first
// call, and lookup is then a linear pass over the entries.
Result<Span> ArgReader::find(std::string_view key, bool required) {
  if (request_.raw_body) {
    return argument_error(command_, key, "expected named arguments, found a raw body");
  }
  if (request_.body.size() > kMaxJsonBodyBytes) return Failure{std::string(kBodyOverLimitText)};
  if (!scanned_) {
    scanned_ = true;
    // A call without any body is read as an empty argument object.
    std::string_view body = request_.body;
    if (body.find_first_not_of(" \t\r\n") == std::string_view::npos) body = "{}";
    auto entries = json_detail::scan_object(body);
    if (entries) {
      entries_ = std::move(*entries);
    } else {
      // The failure is stored instead of returned, so every later key reports the same body error.
      body_error_ = "the arguments are not a well-formed JSON object: " + entries.error();
    }
  }
  if (body_error_) return argument_error(command_, key, *body_error_);
  for (Entry& entry : entries_) {
    if (entry.key == key) return entry.value;
  }
  if (required) return argument_error(command_, key, "missing required key " + std::string(key));
  // A span with a null begin marks an absent optional key for read_optional.
  return Span{};
}

template <class T, class Parse>
Result<T> ArgReader::read(std::string_view key, Parse parse) {
  auto span = find(key, true);
  if (!span) return std::move(span).failure();
  auto value = parse(*span);
  // A parse failure is wrapped with the command and key; a find() failure is returned as it is,
  // because it is already wrapped.
  if (!value) return argument_error(command_, key, value.error());
  return std::move(*value);
}

template <class T, class Parse>
Result<std::optional<T>> ArgReader::read_optional(std::string_view key, Parse parse) {
  auto span = find(key, false);
  if (!span) return std::move(span).failure();
  // An absent key and an explicit null both become nullopt; in validated JSON a leading 'n' can
  // only be null.
  if (span->begin == nullptr || *span->begin == 'n') return std::optional<T>();
  auto value = parse(*span);
  if (!value) return argument_error(command_, key, value.error());
  return std::optional<T>(std::move(*value));
}

Result<std::string> ArgReader::text(std::string_view key) { return read<std::string>(key, json_detail::parse_text); }
Result<uint32_t> ArgReader::u32(std::string_view key) { return read<uint32_t>(key, json_detail::parse_u32); }
Result<uint64_t> ArgReader::u64(std::string_view key) { return read<uint64_t>(key, json_detail::parse_u64); }
Result<bool> ArgReader::boolean(std::string_view key) { return read<bool>(key, json_detail::parse_bool); }
Result<std::vector<uint8_t>> ArgReader::bytes(std::string_view key) {
  return read<std::vector<uint8_t>>(key, json_detail::parse_bytes);
}
Result<std::optional<uint64_t>> ArgReader::optional_u64(std::string_view key) {
  return read_optional<uint64_t>(key, json_detail::parse_u64);
}
Result<std::optional<bool>> ArgReader::optional_bool(std::string_view key) {
  return read_optional<bool>(key, json_detail::parse_bool);
}

// Every item must be a record of the given shape. The first item that is not stops the call, and
// its index goes into the message.
Result<std::vector<RecordReader>> ArgReader::record_readers(std::string_view key, RecordShape shape) {
  auto span = find(key, true);
  if (!span) return std::move(span).failure();
  if (*span->begin != '[') {
    return argument_error(command_, key, std::string("expected an array, found ") + json_detail::kind_of(*span));
  }
  std::vector<RecordReader> records;
  const std::vector<Span> items = json_detail::array_items(*span);
  records.reserve(items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    auto record = RecordReader::of(items[i], shape);
    if (!record) return argument_error(command_, key, "item " + std::to_string(i) + ": " + record.error());
    records.push_back(std::move(*record));
  }
  return records;
}

// A record may be an object, read by key, or an array, read by position.
Result<RecordReader> RecordReader::of(Span value, RecordShape shape) {
  if (*value.begin == '[') {
    std::vector<Entry> entries;
    // In array form, entries get no key and take() hands them out in order.
    for (const Span item : json_detail::array_items(value)) entries.push_back(Entry{{}, item, false});
    return RecordReader(std::move(entries), true, shape);
  }
  if (*value.begin != '{') {
    return fail("expected struct " + std::string(shape.name) + ", found " + json_detail::kind_of(value));
  }
  // The object slice is scanned again on its own, which also rechecks its UTF-8 and refuses
  // duplicate keys.
  auto entries = json_detail::scan_object(std::string_view(value.begin, static_cast<size_t>(value.end - value.begin)));
  if (!entries) return std::move(entries).failure();
  return RecordReader(std::move(*entries), false, shape);
}

// For an array of 2 items against a shape of 3 fields this gives "invalid length 2, expected
// struct <name> with 3 elements".
std::string RecordReader::length_error() const {
  return "invalid length " + std::to_string(entries_.size()) + ", expected struct " + std::string(shape_.name) +
         " with " + std::to_string(shape_.fields) + " elements";
}

// Positional records ignore key and return the next element, so fields must be read in the order
// the array lists them; running out gives nullptr. Setting read lets finish() find leftover
// fields.
const Entry* RecordReader::take(std::string_view key) {
  if (positional_) {
    if (next_ >= entries_.size()) return nullptr;
    entries_[next_].read = true;
    return &entries_[next_++];
  }
  for (Entry& entry : entries_) {
    if (entry.key == key) {
      entry.read = true;
      return &entry;
    }
  }
  return nullptr;
}

template <class T, class Parse>
void RecordReader::read(std::string_view key, T& out, Parse parse) {
  // After the first error, later reads are skipped and their outputs left unchanged, so finish()
  // reports the earliest problem.
  if (error_) return;
  const Entry* entry = take(key);
  if (!entry) {
    // In positional form, a missing entry means the array is too short.
    error_ = positional_ ? length_error() : "missing field `" + std::string(key) + "`";
    return;
  }
  auto value = parse(entry->value);
  if (!value) {
    error_ = "field `" + std::string(key) + "`: " + value.error();
    return;
  }
  out = std::move(*value);
}

void RecordReader::text(std::string_view key, std::string& out) { read(key, out, json_detail::parse_text); }
void RecordReader::u32(std::string_view key, uint32_t& out) { read(key, out, json_detail::parse_u32); }
void RecordReader::u64(std::string_view key, uint64_t& out) { read(key, out, json_detail::parse_u64); }
void RecordReader::boolean(std::string_view key, bool& out) { read(key, out, json_detail::parse_bool); }
void RecordReader::bytes(std::string_view key, std::vector<uint8_t>& out) { read(key, out, json_detail::parse_bytes); }
void RecordReader::value(std::string_view key, Span& out) {
  // Passes the raw span through for the caller to parse later.
  read(key, out, [](Span v) { return Result<Span>(v); });
}

std::optional<std::string> RecordReader::finish() {
  if (error_) return error_;
  // Too few elements already failed in take(); this check catches arrays longer than the shape.
  if (positional_ && entries_.size() != shape_.fields) return length_error();
  // Reports the first unread field, in the order the fields appear.
  for (const Entry& entry : entries_) {
    if (!entry.read) return "unknown field `" + entry.key + "`";
  }
  return std::nullopt;
}

}  // namespace vintra
