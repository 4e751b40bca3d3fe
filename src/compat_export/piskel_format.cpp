#include "compat_export/piskel_format.h"

#include <charconv>
#include <cstdlib>

#include "io/base64.h"
#include "png_export/png_export.h"
#include "lib/args.h"
#include "lib/json_writer.h"

namespace vintra::piskel {
namespace {

// Whole-number exponents written out in full, as the exchange format's
// other writers do: 1e-5 is "0.00001", 1e16 becomes "1e16".
constexpr int kMinFixedExponent = -5;
constexpr int kMaxFixedExponent = 15;

void append_layout(std::string& out, const std::vector<std::vector<uint64_t>>& layout) {
  out += '[';
  for (size_t c = 0; c < layout.size(); ++c) {
    if (c) out += ',';
    out += '[';
    for (size_t i = 0; i < layout[c].size(); ++i) {
      if (i) out += ',';
      out += std::to_string(layout[c][i]);
    }
    out += ']';
  }
  out += ']';
}

using json_detail::Span;

std::string_view text_of(Span value) { return {value.begin, static_cast<size_t>(value.end - value.begin)}; }

// The members of one record object: looked up by key, the others ignored.
class Record {
 public:
  static Result<Record> of(Span value, std::string_view where) {
    if (*value.begin != '{') return fail(std::string(where) + ": expected an object, found " + json_detail::kind_of(value));
    auto entries = json_detail::scan_object(text_of(value));
    if (!entries) return fail(std::string(where) + ": " + entries.error());
    return Record(std::move(*entries), where);
  }

  // Reads field `key` with `parse` into `out`; an absent field is a failure
  // only when it is required.
  template <class T, class Parse>
  bool read(std::string_view key, T& out, Parse parse, bool required = true) {
    if (error_) return false;
    const Span* value = find(key);
    if (!value) {
      if (required) error_ = where_ + ": missing field `" + std::string(key) + "`";
      return false;
    }
    auto parsed = parse(*value);
    if (!parsed) {
      error_ = where_ + "." + std::string(key) + ": " + parsed.error();
      return false;
    }
    out = std::move(*parsed);
    return true;
  }

  // The first failure, once the fields are read.
  const std::optional<std::string>& error() const { return error_; }

 private:
  Record(std::vector<json_detail::Entry> entries, std::string_view where)
      : entries_(std::move(entries)), where_(where) {}

  const Span* find(std::string_view key) const {
    for (const json_detail::Entry& entry : entries_) {
      if (entry.key == key) return &entry.value;
    }
    return nullptr;
  }

  std::vector<json_detail::Entry> entries_;
  std::string where_;
  std::optional<std::string> error_;
};

Result<std::vector<Span>> array_of(Span value) {
  if (*value.begin != '[') return fail(std::string("expected an array, found ") + json_detail::kind_of(value));
  return json_detail::array_items(value);
}

Result<std::vector<uint64_t>> u64_list(Span value) {
  auto items = array_of(value);
  if (!items) return std::move(items).failure();
  std::vector<uint64_t> out;
  out.reserve(items->size());
  for (size_t i = 0; i < items->size(); ++i) {
    auto number = json_detail::parse_u64((*items)[i]);
    if (!number) return fail("[" + std::to_string(i) + "]: " + number.error());
    out.push_back(*number);
  }
  return out;
}

Result<std::vector<std::vector<uint64_t>>> layout_of(Span value) {
  auto columns = array_of(value);
  if (!columns) return std::move(columns).failure();
  std::vector<std::vector<uint64_t>> out;
  out.reserve(columns->size());
  for (size_t c = 0; c < columns->size(); ++c) {
    auto column = u64_list((*columns)[c]);
    if (!column) return fail("[" + std::to_string(c) + "]" + (column.error().starts_with("[") ? "" : ": ") + column.error());
    out.push_back(std::move(*column));
  }
  return out;
}

Result<std::vector<std::string>> text_list(Span value) {
  auto items = array_of(value);
  if (!items) return std::move(items).failure();
  std::vector<std::string> out;
  out.reserve(items->size());
  for (size_t i = 0; i < items->size(); ++i) {
    auto text = json_detail::parse_text((*items)[i]);
    if (!text) return fail("[" + std::to_string(i) + "]: " + text.error());
    out.push_back(std::move(*text));
  }
  return out;
}

// Any JSON values, each kept as its own text.
Result<std::vector<std::string>> value_list(Span value) {
  auto items = array_of(value);
  if (!items) return std::move(items).failure();
  std::vector<std::string> out;
  out.reserve(items->size());
  for (const Span item : *items) out.emplace_back(text_of(item));
  return out;
}

Result<uint32_t> u32_of(Span value) { return json_detail::parse_u32(value); }
Result<uint64_t> u64_of(Span value) { return json_detail::parse_u64(value); }
Result<double> double_of(Span value) { return json_detail::parse_double(value); }
Result<std::string> string_of(Span value) { return json_detail::parse_text(value); }

Result<Chunk> chunk_of(Span value, const std::string& where) {
  auto record = Record::of(value, where);
  if (!record) return std::move(record).failure();
  Chunk chunk;
  record->read("layout", chunk.layout, layout_of);
  record->read("base64PNG", chunk.base64_png, string_of);
  if (record->error()) return fail(*record->error());
  return chunk;
}

}  // namespace

Result<PiskelFile> read_piskel_file(std::string_view text) {
  auto document = json_detail::scan_document(text);
  if (!document) return std::move(document).failure();
  auto top = Record::of(*document, "the file");
  if (!top) return std::move(top).failure();
  PiskelFile file;
  Span piskel_value{};
  top->read("modelVersion", file.model_version, u32_of);
  top->read("piskel", piskel_value, [](Span v) { return Result<Span>(v); });
  if (top->error()) return fail(*top->error());

  auto record = Record::of(piskel_value, "piskel");
  if (!record) return std::move(record).failure();
  Piskel& piskel = file.piskel;
  record->read("name", piskel.name, string_of);
  record->read("width", piskel.width, u32_of);
  record->read("height", piskel.height, u32_of);
  record->read("fps", piskel.fps, double_of, false);
  record->read("layers", piskel.layers, text_list);
  record->read("description", piskel.description, string_of, false);
  record->read("hiddenFrames", piskel.hidden_frames, value_list, false);
  if (record->error()) return fail(*record->error());
  return file;
}

Result<PiskelLayer> read_piskel_layer(std::string_view text) {
  auto document = json_detail::scan_document(text);
  if (!document) return std::move(document).failure();
  auto record = Record::of(*document, "layer");
  if (!record) return std::move(record).failure();
  PiskelLayer layer;
  Span chunks_value{};
  std::string base64_png;
  record->read("name", layer.name, string_of);
  record->read("frameCount", layer.frame_count, u64_of);
  record->read("opacity", layer.opacity, double_of, false);
  const bool has_chunks = record->read("chunks", chunks_value, [](Span v) { return Result<Span>(v); }, false);
  if (record->read("base64PNG", base64_png, string_of, false)) layer.base64_png = std::move(base64_png);
  if (record->error()) return fail(*record->error());
  if (has_chunks) {
    auto items = array_of(chunks_value);
    if (!items) return fail("layer.chunks: " + items.error());
    layer.chunks.emplace();
    layer.chunks->reserve(items->size());
    for (size_t i = 0; i < items->size(); ++i) {
      auto chunk = chunk_of((*items)[i], "layer.chunks[" + std::to_string(i) + "]");
      if (!chunk) return std::move(chunk).failure();
      layer.chunks->push_back(std::move(*chunk));
    }
  }
  return layer;
}

std::string json_double(double value) {
  char buffer[64];
  // Shortest round-trip digits in the form d.ddde±xx.
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  const std::string_view text(buffer, static_cast<size_t>(written.ptr - buffer));
  const size_t e = text.find('e');
  std::string sign, digits;
  for (char c : text.substr(0, e)) {
    if (c == '-') sign = "-";
    if (c >= '0' && c <= '9') digits += c;
  }
  const int exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  if (exponent < kMinFixedExponent || exponent > kMaxFixedExponent) {
    std::string out = sign + digits.substr(0, 1);
    if (digits.size() > 1) out += "." + digits.substr(1);
    return out + "e" + std::to_string(exponent);
  }
  if (exponent < 0) return sign + "0." + std::string(size_t(-exponent - 1), '0') + digits;
  const size_t whole = size_t(exponent) + 1;
  if (digits.size() <= whole) return sign + digits + std::string(whole - digits.size(), '0') + ".0";
  return sign + digits.substr(0, whole) + "." + digits.substr(whole);
}

std::string write_piskel_layer(const PiskelLayer& layer) {
  std::string out = "{";
  if (layer.base64_png) out += "\"base64PNG\":" + json_string(*layer.base64_png) + ",";
  if (layer.chunks) {
    out += "\"chunks\":[";
    for (size_t i = 0; i < layer.chunks->size(); ++i) {
      const Chunk& chunk = (*layer.chunks)[i];
      if (i) out += ',';
      out += "{\"base64PNG\":";
      out += json_string(chunk.base64_png);
      out += ",\"layout\":";
      append_layout(out, chunk.layout);
      out += '}';
    }
    out += "],";
  }
  out += "\"frameCount\":" + std::to_string(layer.frame_count);
  out += ",\"name\":" + json_string(layer.name);
  out += ",\"opacity\":" + json_double(layer.opacity);
  out += '}';
  return out;
}

std::string write_piskel_file_json(const PiskelFile& file) {
  const Piskel& p = file.piskel;
  size_t size = 256 + p.name.size() + p.description.size();
  for (const std::string& layer : p.layers) size += layer.size() + layer.size() / 8 + 8;
  std::string out;
  out.reserve(size);
  out += "{\"modelVersion\":" + std::to_string(file.model_version);
  out += ",\"piskel\":{\"description\":" + json_string(p.description);
  out += ",\"fps\":" + json_double(p.fps);
  out += ",\"height\":" + std::to_string(p.height);
  out += ",\"hiddenFrames\":[";
  for (size_t i = 0; i < p.hidden_frames.size(); ++i) {
    if (i) out += ',';
    out += p.hidden_frames[i];
  }
  out += "],\"layers\":[";
  for (size_t i = 0; i < p.layers.size(); ++i) {
    if (i) out += ',';
    out += json_string(p.layers[i]);
  }
  out += "],\"name\":" + json_string(p.name);
  out += ",\"width\":" + std::to_string(p.width);
  out += "}}";
  return out;
}

Result<std::string> encode_png_scaled(uint32_t width, uint32_t height, std::span<const uint32_t> values,
                                      uint32_t scale) {
  if (scale == 0 || values.size() != size_t{width} * height) return fail("Invalid RGBA buffer");
  const size_t out_width = size_t{width} * scale;
  const size_t out_height = size_t{height} * scale;
  if (!is_exportable_rgba(static_cast<uint32_t>(std::min<size_t>(out_width, UINT32_MAX)),
                          static_cast<uint32_t>(std::min<size_t>(out_height, UINT32_MAX)), out_width * out_height * 4)) {
    return fail("Invalid RGBA buffer");
  }
  std::vector<uint8_t> rgba(out_width * out_height * 4);
  const size_t stride = out_width * 4;
  for (size_t y = 0; y < height; ++y) {
    uint8_t* row = rgba.data() + y * scale * stride;
    uint8_t* p = row;
    for (size_t x = 0; x < width; ++x) {
      const uint32_t value = values[y * width + x];
      for (uint32_t k = 0; k < scale; ++k) {
        *p++ = static_cast<uint8_t>(value >> 24);
        *p++ = static_cast<uint8_t>(value >> 16);
        *p++ = static_cast<uint8_t>(value >> 8);
        *p++ = static_cast<uint8_t>(value);
      }
    }
    for (uint32_t k = 1; k < scale; ++k) std::copy(row, row + stride, row + k * stride);
  }
  return encode_png_rgba(static_cast<uint32_t>(out_width), static_cast<uint32_t>(out_height), rgba);
}

Result<std::string> write_piskel_file(const compat_export::Document& document, double fps) {
  PiskelFile file;
  file.piskel.name = document.name;
  file.piskel.width = document.width;
  file.piskel.height = document.height;
  file.piskel.fps = fps;
  size_t text_bytes = 0;
  for (size_t l = 0; l < document.layers.size(); ++l) {
    const compat_export::Layer& source = document.layers[l];
    PiskelLayer layer;
    layer.name = source.name;
    layer.frame_count = document.frames.size();
    layer.opacity = source.visible ? source.opacity : 0.0;
    layer.chunks.emplace();
    for (size_t f = 0; f < document.frames.size(); ++f) {
      auto png = encode_png_scaled(document.width, document.height, document.frames[f].cels[l], 1);
      if (!png) return std::move(png).failure();
      layer.chunks->push_back({{{f}}, std::string(kPngDataUrlPrefix) + base64_encode(*png)});
      text_bytes += layer.chunks->back().base64_png.size();
      // The file holds the text at least once more, escaped: stop early.
      if (text_bytes > kMaxFileBytes) return fail("compatExportLimit");
    }
    file.piskel.layers.push_back(write_piskel_layer(layer));
  }
  std::string text = write_piskel_file_json(file);
  if (text.size() > kMaxFileBytes) return fail("compatExportLimit");
  return text;
}

}  // namespace vintra::piskel
