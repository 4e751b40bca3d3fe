// Any file is either decoded into a whole image within the limits or refused
// with one of the two source failures; the EXIF reader takes any block.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "pixel_source/decode_pixel_source.h"
#include "pixel_source/exif_orientation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vintra;
  const int orientation = exif_orientation(std::span<const uint8_t>(data, size));
  if (orientation < 1 || orientation > 8) __builtin_trap();

  auto decoded = decode_pixel_source(std::string_view(reinterpret_cast<const char*>(data), size));
  if (decoded) {
    const PixelSource& image = *decoded;
    if (image.width < 1 || image.height < 1 || image.width > kMaxPixelSourceSide ||
        image.height > kMaxPixelSourceSide || uint64_t{image.width} * image.height > kMaxPixelSourcePixels ||
        image.rgba.size() != size_t{image.width} * image.height * 4) {
      __builtin_trap();
    }
  } else if (decoded.error() != kPixelSourceInvalid && decoded.error() != kPixelSourceLimit) {
    __builtin_trap();
  }
  return 0;
}
