// Resampling a reference image to the sizes the user tries: nearest
// neighbour, or a triangle filter on premultiplied colours.
#pragma once

#include <cstdint>
#include <string_view>

#include "lib/result.h"
#include "pixel_source/pixel_sources.h"

namespace vintra {

// The largest side a resampled copy may have.
inline constexpr uint32_t kMaxResampleSide = 1024;
// The longest side of the preview sent with an opened source.
inline constexpr uint32_t kPreviewSide = 512;

// `source` at width x height (1..1024 each) by `method`: "nearest" takes the
// pixel under each target pixel's centre; "smooth" averages with a triangle
// filter, vertically and then horizontally, on premultiplied colours, so
// transparent neighbours do not darken the colours beside them. Source
// pixels beyond the image take no part (the filter's weights are made to sum
// to 1 over the pixels that exist). Fails with "pixelOptionsInvalid".
Result<PixelSource> resample_pixel_source(const PixelSource& source, uint32_t width, uint32_t height,
                                          std::string_view method);

struct Size {
  uint32_t width = 0;
  uint32_t height = 0;
};

// The preview's size: the source's own when its longer side is at most 512,
// else scaled down to 512 on that side (the other side at least 1).
Size preview_size(uint32_t width, uint32_t height);

}  // namespace vintra
