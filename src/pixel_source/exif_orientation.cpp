#include "pixel_source/exif_orientation.h"

#include <algorithm>
#include <cstring>

namespace vintra {
namespace {

constexpr uint16_t kOrientationTag = 0x0112;
constexpr uint16_t kTypeShort = 3;
constexpr uint16_t kTypeLong = 4;

class TiffReader {
 public:
  explicit TiffReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  bool read_byte_order() {
    if (bytes_.size() < 8) return false;
    if (bytes_[0] == 'I' && bytes_[1] == 'I') little_ = true;
    else if (bytes_[0] == 'M' && bytes_[1] == 'M') little_ = false;
    else return false;
    return u16(2) == 42;
  }

  bool fits(uint64_t at, uint64_t length) const { return at <= bytes_.size() && length <= bytes_.size() - at; }

  uint16_t u16(size_t at) const {
    return little_ ? static_cast<uint16_t>(bytes_[at] | bytes_[at + 1] << 8)
                   : static_cast<uint16_t>(bytes_[at] << 8 | bytes_[at + 1]);
  }
  uint32_t u32(size_t at) const {
    const uint32_t a = bytes_[at], b = bytes_[at + 1], c = bytes_[at + 2], d = bytes_[at + 3];
    return little_ ? (a | b << 8 | c << 16 | d << 24) : (a << 24 | b << 16 | c << 8 | d);
  }

 private:
  std::span<const uint8_t> bytes_;
  bool little_ = true;
};

// Where output pixel (x, y) takes its source pixel from: source x = x0 +
// x * xx + y * xy, source y = y0 + x * yx + y * yy.
struct SourceMap {
  int64_t x0, xx, xy, y0, yx, yy;
};

SourceMap map_for(int orientation, int64_t w, int64_t h) {
  switch (orientation) {
    case 2: return {w - 1, -1, 0, 0, 0, 1};
    case 3: return {w - 1, -1, 0, h - 1, 0, -1};
    case 4: return {0, 1, 0, h - 1, 0, -1};
    case 5: return {0, 0, 1, 0, 1, 0};
    case 6: return {0, 0, 1, h - 1, -1, 0};
    case 7: return {w - 1, 0, -1, h - 1, -1, 0};
    case 8: return {w - 1, 0, -1, 0, 1, 0};
    default: return {0, 1, 0, 0, 0, 1};
  }
}

}  // namespace

int exif_orientation(std::span<const uint8_t> tiff) {
  TiffReader reader(tiff);
  if (!reader.read_byte_order()) return 1;
  const uint64_t directory = reader.u32(4);
  if (!reader.fits(directory, 2)) return 1;
  const uint16_t entries = reader.u16(directory);
  for (uint64_t i = 0; i < entries; ++i) {
    const uint64_t entry = directory + 2 + i * 12;
    if (!reader.fits(entry, 12)) return 1;
    if (reader.u16(entry) != kOrientationTag) continue;
    const uint16_t type = reader.u16(entry + 2);
    if (reader.u32(entry + 4) != 1) return 1;
    uint32_t value = 0;
    if (type == kTypeShort) value = reader.u16(entry + 8);
    else if (type == kTypeLong) value = reader.u32(entry + 8);
    else return 1;
    return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
  }
  return 1;
}

PixelSource apply_orientation(PixelSource image, int orientation) {
  if (orientation < 2 || orientation > 8) return image;
  const bool swapped = orientation >= 5;
  PixelSource out;
  out.width = swapped ? image.height : image.width;
  out.height = swapped ? image.width : image.height;
  out.rgba.resize(image.rgba.size());
  const SourceMap m = map_for(orientation, image.width, image.height);
  const size_t source_stride = image.width;
  // Square tiles keep the reads of a quarter turn within a few cache lines
  // of each other instead of striding over the whole image per pixel.
  constexpr uint32_t kTile = 64;
  const uint8_t* in = image.rgba.data();
  uint8_t* dst = out.rgba.data();
  for (uint32_t ty = 0; ty < out.height; ty += kTile) {
    const uint32_t y_end = std::min(out.height, ty + kTile);
    for (uint32_t tx = 0; tx < out.width; tx += kTile) {
      const uint32_t x_end = std::min(out.width, tx + kTile);
      for (uint32_t y = ty; y < y_end; ++y) {
        for (uint32_t x = tx; x < x_end; ++x) {
          const int64_t sx = m.x0 + m.xx * x + m.xy * y;
          const int64_t sy = m.y0 + m.yx * x + m.yy * y;
          std::memcpy(dst + (size_t{y} * out.width + x) * 4, in + (static_cast<size_t>(sy) * source_stride + static_cast<size_t>(sx)) * 4, 4);
        }
      }
    }
  }
  return out;
}

}  // namespace vintra
