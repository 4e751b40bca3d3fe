#include "lib/json_writer.h"

#include "lib/large_buffer.h"
#include "lib/utf8.h"

#include <array>
#include <charconv>
#include <cstring>

namespace vintra {
namespace {

// Each byte's decimal text followed by a comma, padded to four bytes, and its
// length with the comma: one 4-byte copy writes any element.
struct ByteTexts {
  std::array<char, 256 * 4> text{};
  std::array<uint8_t, 256> length{};
  ByteTexts() {
    for (int b = 0; b < 256; ++b) {
      char* t = &text[static_cast<size_t>(b) * 4];
      auto r = std::to_chars(t, t + 3, b);
      *r.ptr = ',';
      length[static_cast<size_t>(b)] = static_cast<uint8_t>(r.ptr - t + 1);
    }
  }
};
const ByteTexts kByteTexts;

constexpr char kHex[] = "0123456789abcdef";

void append_valid_string(std::string& out, std::string_view text) {
  out += '"';
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p < end) {
    const auto* run = p;
    while (p < end && *p >= 0x20 && *p != '"' && *p != '\\') ++p;
    out.append(reinterpret_cast<const char*>(run), static_cast<size_t>(p - run));
    if (p >= end) break;
    const unsigned char c = *p++;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default: {
        const char escaped[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
        out.append(escaped, sizeof escaped);
      }
    }
  }
  out += '"';
}

void append_string(std::string& out, std::string_view text) {
  if (is_valid_utf8(text)) {
    append_valid_string(out, text);
  } else {
    append_valid_string(out, to_valid_utf8(text));
  }
}

template <typename Integer>
void append_integer(std::string& out, Integer value) {
  char buffer[24];
  auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, r.ptr);
}

}  // namespace

void JsonWriter::separate() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (!has_value_.empty()) {
    if (has_value_.back()) out_ += ',';
    has_value_.back() = true;
  }
}

JsonWriter& JsonWriter::begin_object() {
  separate();
  out_ += '{';
  has_value_.push_back(false);
  return *this;
}

JsonWriter& JsonWriter::end_object() {
  out_ += '}';
  has_value_.pop_back();
  return *this;
}

JsonWriter& JsonWriter::begin_array() {
  separate();
  out_ += '[';
  has_value_.push_back(false);
  return *this;
}

JsonWriter& JsonWriter::end_array() {
  out_ += ']';
  has_value_.pop_back();
  return *this;
}

JsonWriter& JsonWriter::key(std::string_view name) {
  separate();
  append_string(out_, name);
  out_ += ':';
  after_key_ = true;
  return *this;
}

JsonWriter& JsonWriter::string(std::string_view text) {
  separate();
  append_string(out_, text);
  return *this;
}

JsonWriter& JsonWriter::number(uint64_t value) {
  separate();
  append_integer(out_, value);
  return *this;
}

JsonWriter& JsonWriter::number(int64_t value) {
  separate();
  append_integer(out_, value);
  return *this;
}

JsonWriter& JsonWriter::real(double value) {
  separate();
  char buffer[32];
  auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
  out_.append(buffer, r.ptr);
  return *this;
}

JsonWriter& JsonWriter::boolean(bool value) {
  separate();
  out_ += value ? "true" : "false";
  return *this;
}

JsonWriter& JsonWriter::null() {
  separate();
  out_ += "null";
  return *this;
}

JsonWriter& JsonWriter::byte_array(std::span<const uint8_t> bytes) {
  separate();
  // The exact length first: touching fresh memory is the main cost of a
  // 16 MB image, so none is touched beyond what the answer needs.
  size_t length = 2;
  for (const uint8_t b : bytes) length += kByteTexts.length[b];
  if (!bytes.empty()) --length;  // no comma after the last number
  const size_t start = out_.size();
  // Three spare bytes let the last 4-byte copy run past the final number.
  out_.reserve(start + length + 3);
  prefer_huge_pages(out_.data(), out_.capacity());
  out_.resize(start + length + 3);
  char* w = out_.data() + start;
  *w++ = '[';
  for (const uint8_t b : bytes) {
    std::memcpy(w, &kByteTexts.text[static_cast<size_t>(b) * 4], 4);
    w += kByteTexts.length[b];
  }
  if (!bytes.empty()) --w;
  *w = ']';
  out_.resize(start + length);
  return *this;
}

JsonWriter& JsonWriter::number_array(std::span<const uint32_t> values) {
  separate();
  // Ten digits and a comma at most per value; the unused tail is cut after.
  const size_t start = out_.size();
  out_.resize(start + 2 + values.size() * 11);
  char* w = out_.data() + start;
  *w++ = '[';
  for (size_t i = 0; i < values.size(); ++i) {
    if (i != 0) *w++ = ',';
    w = std::to_chars(w, w + 10, values[i]).ptr;
  }
  *w++ = ']';
  out_.resize(static_cast<size_t>(w - out_.data()));
  return *this;
}

std::string json_string(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  append_string(out, text);
  return out;
}

void write_rgba_image(JsonWriter& writer, std::optional<std::string_view> name, uint32_t width,
                      uint32_t height, std::span<const uint8_t> rgba) {
  writer.begin_object();
  if (name) writer.key("name").string(*name);
  writer.key("width").number(width);
  writer.key("height").number(height);
  writer.key("rgba").byte_array(rgba);
  writer.end_object();
}

std::string rgba_image_json(std::optional<std::string_view> name, uint32_t width, uint32_t height,
                            std::span<const uint8_t> rgba) {
  JsonWriter writer;
  write_rgba_image(writer, name, width, height, rgba);
  return writer.take();
}

}  // namespace vintra
