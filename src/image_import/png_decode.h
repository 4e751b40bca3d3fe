// The one PNG decoder of the host: every PNG that comes from outside (an
// imported image, a sheet inside an exchange project, a reference image, a
// clipboard image) is read here into 8-bit RGBA.
//
// The caller's size limits are tested against the header before any pixel
// data is decoded, so a file that declares a huge image costs nothing. libpng
// normalises every colour type and depth: palettes and transparency chunks
// become RGB and alpha, grey below 8 bits is scaled up, 16-bit samples keep
// their high byte (the transparency chunk of a 16-bit image is matched at full
// precision first). Animated PNGs (an acTL chunk before the image data) are
// refused: only their first frame would show. An eXIf chunk is handed back
// as it is. Other ancillary chunks are skipped unread; none changes the pixels.
// Inflating stops once the last row is decoded, so a file cannot make the
// decoder inflate far beyond its image: of what follows, only the rest of the
// image-data chunk where the last row ends is read, to check its CRC as libpng
// checks every chunk before it. Later chunks are never read, nor is the
// compressed stream's own check value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "lib/result.h"

namespace vintra {

struct PngSize {
  uint32_t width = 0;
  uint32_t height = 0;
};

struct PngLimits {
  // Longest side and largest pixel count; sides of 0 are always refused.
  uint32_t max_side = 8192;
  uint64_t max_pixels = 4'194'304;
  // When given, the image must have exactly this size, which takes the place
  // of `max_side`; `max_pixels` still holds.
  std::optional<PngSize> exact_size;
  // When set, the file itself must hold 8-bit RGBA (colour type 6): a file
  // that would need any conversion is refused as malformed.
  bool rgba8_only = false;
  // Everything libpng itself allocates (structures, chunk data, zlib state).
  size_t decoder_memory = 67'108'864;
};

// Where the encoded bytes come from. `read` fills up to `size` bytes and
// answers how many it gave, 0 only at the end of the data, or -1 when reading
// failed (`failure_text` then says why).
class PngByteSource {
 public:
  virtual ~PngByteSource() = default;
  virtual long read(uint8_t* into, size_t size) = 0;
  virtual std::string failure_text() const = 0;
};

// Bytes already in memory.
class PngMemorySource final : public PngByteSource {
 public:
  explicit PngMemorySource(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  long read(uint8_t* into, size_t size) override;
  std::string failure_text() const override { return {}; }

 private:
  std::span<const uint8_t> bytes_;
  size_t at_ = 0;
};

struct RgbaPixels {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4, straight alpha, row by row
};

enum class PngFault {
  Limit,         // the header breaks the caller's limits
  Animated,      // an animation control chunk before the image data
  DecoderLimit,  // the decoder's own memory limit was reached
  Malformed,     // anything else libpng or the source refused; the text is theirs
};

struct PngDecodeError {
  PngFault fault = PngFault::Malformed;
  std::string text;
};

// Either the pixels or the classified failure, never both.
struct PngDecode {
  std::optional<RgbaPixels> image;
  PngDecodeError error;
  // The TIFF structure of an eXIf chunk ahead of the image data, for callers
  // that honour the orientation a photo declares; empty when there is none.
  std::vector<uint8_t> exif;

  bool ok() const { return image.has_value(); }
};

// The general decoder; callers map the failure classes to their own texts.
PngDecode decode_png(PngByteSource& source, const PngLimits& limits);

// The limits of imported PNG images (and clipboard images).
inline constexpr uint32_t kMaxImportSide = 8192;
inline constexpr uint64_t kMaxImportPixels = 4'194'304;

struct DecodedImage {
  std::string name;
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> rgba;
};

// An imported PNG under the import limits, or exactly `expected` in size
// (then any side length, under the pixel limit): a breach or an animated PNG
// fails with "PNG_IMPORT_LIMIT", anything else
// with the decoder's or the source's text. `name` is handed back unchanged.
Result<DecodedImage> decode_png_rgba(PngByteSource& source, std::string name,
                                     std::optional<PngSize> expected = std::nullopt);

}  // namespace vintra
