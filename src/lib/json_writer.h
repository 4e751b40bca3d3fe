// Writes the compact JSON of command answers.
//
// Keys come out in the order the caller writes them, which is the order the
// page's records declare. Strings are escaped for JSON (quotes, backslashes,
// control characters) and are always valid UTF-8 on the way out: a byte that
// is not part of a well-formed sequence becomes U+FFFD rather than breaking
// the page's parse. Byte arrays, the pixels of images of up to 16,777,216
// bytes, are written from a table of the 256 number texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vintra {

class JsonWriter {
 public:
  JsonWriter& begin_object();
  JsonWriter& end_object();
  JsonWriter& begin_array();
  JsonWriter& end_array();
  // The next value belongs to this key.
  JsonWriter& key(std::string_view name);

  JsonWriter& string(std::string_view text);
  JsonWriter& number(uint64_t value);
  JsonWriter& number(int64_t value);
  JsonWriter& number(uint32_t value) { return number(static_cast<uint64_t>(value)); }
  JsonWriter& number(int value) { return number(static_cast<int64_t>(value)); }
  // The shortest decimal that reads back as `value`, which must be finite.
  JsonWriter& real(double value);
  JsonWriter& boolean(bool value);
  JsonWriter& null();
  JsonWriter& byte_array(std::span<const uint8_t> bytes);
  // A list of numbers, such as the pixel values of a cel, written without
  // building anything per number.
  JsonWriter& number_array(std::span<const uint32_t> values);

  void reserve(size_t bytes) { out_.reserve(bytes); }
  const std::string& text() const { return out_; }
  std::string take() { return std::move(out_); }

 private:
  void separate();

  std::string out_;
  // Whether the container being written already holds a value.
  std::vector<bool> has_value_;
  bool after_key_ = false;
};

// A JSON string literal of `text`, quotes included.
std::string json_string(std::string_view text);

// An image crossing the channel: `name` (only where a file gave the image),
// `width`, `height` and `rgba`, in this order.
std::string rgba_image_json(std::optional<std::string_view> name, uint32_t width, uint32_t height,
                            std::span<const uint8_t> rgba);
void write_rgba_image(JsonWriter& writer, std::optional<std::string_view> name, uint32_t width,
                      uint32_t height, std::span<const uint8_t> rgba);

}  // namespace vintra
