#include "compat_export/piskel_format.h"

#include <charconv>
#include <cstdlib>

#include "files/base64.h"
#include "files/png_export.h"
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

}  // namespace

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
