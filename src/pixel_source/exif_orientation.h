// The orientation a photo declares in its EXIF block, and turning decoded
// pixels upright accordingly.
#pragma once

#include <cstdint>
#include <span>

#include "pixel_source/pixel_sources.h"

namespace vintra {

// The Orientation tag (0x0112) of the first image directory of an EXIF block
// (the TIFF structure that follows "Exif\0\0"): 1 to 8, or 1 when the block
// holds no readable tag with one of those values.
int exif_orientation(std::span<const uint8_t> tiff);

// The image as it is meant to be seen: 2 mirrors it left to right, 3 turns it
// half round, 4 mirrors it top to bottom, 5 mirrors it across the diagonal
// from the top-left corner, 6 turns it a quarter clockwise, 7 mirrors it
// across the other diagonal, 8 turns it a quarter anticlockwise. Any other
// value leaves it as it is. Orientations 5 to 8 swap width and height.
PixelSource apply_orientation(PixelSource image, int orientation);

}  // namespace vintra
