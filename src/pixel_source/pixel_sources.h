// The reference image the user opened, held natively so that resizing it
// again does not resend the full image; the page knows it only by its id.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "lib/guarded.h"
#include "lib/result.h"

namespace vintra {

inline constexpr const char* kPixelSourceInvalid = "pixelSourceInvalid";
inline constexpr const char* kPixelSourceLimit = "pixelSourceLimit";
inline constexpr const char* kPixelSourceExpired = "pixelSourceExpired";
inline constexpr const char* kPixelOptionsInvalid = "pixelOptionsInvalid";

// Limits of a reference image: its file, its sides and pixels, and what the
// decoder may allocate beyond the decoded pixels.
inline constexpr uint64_t kMaxPixelSourceFileBytes = 67'108'864;
inline constexpr uint32_t kMaxPixelSourceSide = 16'384;
inline constexpr uint64_t kMaxPixelSourcePixels = 16'777'216;
inline constexpr uint64_t kMaxPixelSourceDecoderMemory = 201'326'592;
// Scans a JPEG may hold. Each scan is a pass over the image's blocks however
// few bytes it takes, so the decoder's work follows the number of scans, not
// the file's size. Writers use about ten (libjpeg's own progression six to
// eighteen for grey, colour and CMYK), so 500 refuses no real file; the price
// is that a 4096 x 4096 file of 500 refinement scans still takes some 3.5 s,
// five times an ordinary one, where 100,000 scans took over two minutes.
inline constexpr int kMaxPixelSourceJpegScans = 500;

// Decoded pixels: width x height x 4 bytes R, G, B, A, row by row.
struct PixelSource {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> rgba;
};

struct HeldSource {
  uint64_t id = 0;
  // Shared so that a running resize keeps its image after a release.
  std::shared_ptr<const PixelSource> image;
};

struct PixelSources {
  Guarded<std::optional<HeldSource>> held{kPixelSourceInvalid};
  std::atomic<uint64_t> last_id{0};

  // Ids are drawn without the lock, so a cancelled open still uses one up.
  uint64_t next_id() { return last_id.fetch_add(1, std::memory_order_relaxed) + 1; }
};

// Makes `image` the held source under `id`, dropping the one held before.
Result<void> hold_pixel_source(PixelSources& sources, uint64_t id, std::shared_ptr<const PixelSource> image);

// A further reference to the held image when it has this id, else
// "pixelSourceExpired". The lock is held only for the look-up, so whatever
// the caller then does with the image never delays a release or an open.
Result<std::shared_ptr<const PixelSource>> find_pixel_source(PixelSources& sources, uint64_t id);

// Lets go of the held image when it has this id; another id or none held
// changes nothing. Fails only when the lock is broken.
Result<void> release_pixel_source(PixelSources& sources, uint64_t id);

}  // namespace vintra
