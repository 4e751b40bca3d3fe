// Any sheet size and cells the page may send: what the checks accept lies
// inside the sheet, has the scale's block size and overlaps nothing, and a
// small accepted sheet packs into a bundle.
//
// Input: sheet width, height and scale as three bytes, then cells of six
// 16-bit numbers (source index, x, y, width, height, duration).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "atlas_export/atlas_export.h"
#include "atlas_export/atlas_format.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

uint32_t u16(const uint8_t* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const uint32_t width = data[0] + 1u, height = data[1] + 1u, scale = data[2] % 10;
  std::vector<vintra::AtlasCell> cells;
  for (size_t at = 3; at + 12 <= size && cells.size() < 300; at += 12) {
    const uint8_t* p = data + at;
    cells.push_back({u16(p) % 200, u16(p + 2), u16(p + 4), u16(p + 6) % 300, u16(p + 8) % 300, u16(p + 10)});
  }
  const std::vector<uint8_t> rgba(size_t{width} * height * 4, 0x5A);
  auto valid = vintra::validate_atlas_frames(width, height, scale, cells, rgba.size());
  if (!valid) {
    const std::string& e = valid.error();
    check(e == "Invalid atlas dimensions or buffer" || e == "Invalid atlas frame" || e == "Overlapping atlas frames");
    return 0;
  }
  for (size_t i = 0; i < cells.size(); ++i) {
    const auto& c = cells[i];
    check(c.x + c.width <= width && c.y + c.height <= height && c.width % scale == 0 && c.height % scale == 0);
    for (size_t j = 0; j < i; ++j) {
      check(!vintra::atlas::rects_overlap({c.height, c.width, c.x, c.y},
                                          {cells[j].height, cells[j].width, cells[j].x, cells[j].y}));
    }
  }
  check(vintra::build_atlas_bundle(width, height, scale, cells, rgba).ok());
  return 0;
}
