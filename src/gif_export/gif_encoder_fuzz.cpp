// Any frames the page may send: the colour table of every frame keeps each
// pixel's transparency (transparent pixels on the transparent entry, opaque
// ones never on it), indices stay inside the table, and a frame of at most
// 256 values is kept exactly but for the one colour a table of 256 opaque
// colours gives up. The whole file keeps its fixed frame.
//
// Input: width and height (1..64 each) from the first two bytes, then the
// pixels of as many frames as the rest holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include "gif_export/gif_encoder.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

void check_palette(const std::vector<uint8_t>& rgba) {
  const vintra::GifPalette palette = vintra::gif_palette(rgba);
  const size_t entries = palette.rgb.size() / 3;
  check(entries >= 1 && entries <= 256 && palette.indices.size() * 4 == rgba.size());
  std::set<uint32_t> values;
  for (size_t i = 0; i < palette.indices.size(); ++i) {
    const uint8_t* p = &rgba[i * 4];
    const bool opaque = p[3] >= 128;
    values.insert(opaque ? (uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2]) : 0xFF000000u);
    const int index = palette.indices[i];
    check(static_cast<size_t>(index) < entries);
    check(opaque ? index != palette.transparent : index == palette.transparent);
  }
  if (values.size() > 256) return;
  // 256 opaque values give up one to the transparent index: only the pixels
  // of that one colour may show another.
  const bool table_full_of_opaque = values.size() == 256 && values.count(0xFF000000u) == 0;
  const uint8_t* moved = nullptr;
  for (size_t i = 0; i < palette.indices.size(); ++i) {
    const uint8_t* p = &rgba[i * 4];
    if (p[3] < 128 || std::memcmp(&palette.rgb[palette.indices[i] * 3], p, 3) == 0) continue;
    check(table_full_of_opaque);
    if (moved == nullptr) moved = p;
    check(std::memcmp(moved, p, 3) == 0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint32_t width = data[0] % 64 + 1, height = data[1] % 64 + 1;
  const size_t frame_bytes = size_t{width} * height * 4;
  std::vector<vintra::GifFrame> frames;
  for (size_t at = 2; at + frame_bytes <= size && frames.size() < 4; at += frame_bytes) {
    frames.push_back({std::vector<uint8_t>(data + at, data + at + frame_bytes), 10u + data[at] * 30u});
    check_palette(frames.back().rgba);
  }
  auto file = vintra::encode_gif(width, height, frames);
  if (frames.empty()) {
    check(!file.ok());
    return 0;
  }
  check(file.ok());
  check(file->compare(0, 6, "GIF89a") == 0 && file->back() == '\x3B');
  return 0;
}
