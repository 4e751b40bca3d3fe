// Turns the bytes of a reference image file into upright RGBA pixels.
#pragma once

#include <string_view>

#include "lib/result.h"
#include "pixel_source/pixel_sources.h"

namespace vintra {

// PNG or JPEG, told apart by their first bytes whatever the file's name; an
// animated PNG is refused. The orientation the file declares is applied.
// Fails with "pixelSourceLimit" (file, sides, pixels, decoder memory or a
// JPEG's scans over the limits) or "pixelSourceInvalid" (any other kind of
// file, or one that cannot be decoded).
Result<PixelSource> decode_pixel_source(std::string_view bytes);

}  // namespace vintra
