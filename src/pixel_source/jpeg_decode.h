// Decodes a JPEG reference image to 8-bit RGBA with libjpeg-turbo, within
// the pixel sources' limits, and reports the orientation its EXIF block
// declares (applied by the caller).
#pragma once

#include <cstdint>
#include <string_view>

#include "lib/result.h"
#include "pixel_source/pixel_sources.h"

namespace vintra {

struct DecodedSource {
  PixelSource image;
  // The EXIF orientation, 1 (as stored) to 8.
  int orientation = 1;
};

// Grey, YCbCr and RGB files give their colours with alpha 255; CMYK and YCCK
// files are converted to RGB as Adobe writes them (inverted ink values).
// Fails with "pixelSourceLimit" when the size, the decoder's memory or the
// file's scans would pass the limits, "pixelSourceInvalid" for anything else
// it cannot decode.
Result<DecodedSource> decode_jpeg_source(std::string_view bytes);

}  // namespace vintra
