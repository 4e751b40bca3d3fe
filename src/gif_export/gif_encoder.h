// Animated GIF 89a of RGBA frames: a fixed file layout (2-entry black global
// table, endless loop, every frame full-canvas with its own colour table,
// disposal "restore to background"), alpha cut at half (below 128
// transparent, else opaque), timing rounded to hundredths of a second.
//
// Colours: a frame of at most 256 distinct values (every transparent pixel
// counting as one value) is written exactly, but for one case: every frame
// names a transparent entry, so a frame of exactly 256 opaque colours gives
// up its least-used one, whose pixels take the nearest remaining colour. A
// frame of more is quantised with NeuQuant (sampling factor 10), but only its
// opaque pixels and to at most 255 colours: transparency keeps an entry of
// its own, so no opaque pixel can ever come out transparent.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "lib/result.h"

namespace vintra {

inline constexpr uint32_t kMaxGifSide = 1024;
inline constexpr size_t kMaxGifFrames = 254;
inline constexpr uint64_t kMaxGifPixels = 4'194'304;
inline constexpr uint32_t kMinGifDurationMs = 10;
inline constexpr uint32_t kMaxGifDurationMs = 10'000;
inline constexpr int kGifSampleFactor = 10;

struct GifFrame {
  std::vector<uint8_t> rgba;  // width x height x 4 bytes, row by row
  uint32_t duration_ms = 0;
};

// "Invalid GIF dimensions or frame count", or "Invalid GIF frame data" for
// the first frame with a wrong byte count or duration.
Result<void> validate_gif(uint32_t width, uint32_t height, std::span<const GifFrame> frames);

// Hundredths of a second, to the nearest (halves up): 104 ms gives 10, 105 gives 11.
uint16_t gif_delay(uint32_t duration_ms);

// One frame's colour table and pixel indices.
struct GifPalette {
  std::vector<uint8_t> rgb;      // 3 bytes an entry, at most 256 entries
  std::vector<uint8_t> indices;  // one a pixel
  // The entry transparent pixels use, and no opaque pixel; every frame has one.
  uint8_t transparent = 0;
};

// The colour table of one frame's bytes after the alpha cut.
GifPalette gif_palette(std::span<const uint8_t> rgba);

// The whole file. Validates first, so it can be used alone.
Result<std::string> encode_gif(uint32_t width, uint32_t height, std::span<const GifFrame> frames);

}  // namespace vintra
