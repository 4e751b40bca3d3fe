// The reference image the user opened, held natively so that resizing it
// again does not resend the full image; the page knows it only by its id.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "lib/command_table.h"
#include "lib/guarded.h"
#include "lib/result.h"

namespace vintra {

inline constexpr const char* kPixelSourceInvalid = "pixelSourceInvalid";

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

// Lets go of the held image when it has this id; another id or none held
// changes nothing. Fails only when the lock is broken.
Result<void> release_pixel_source(PixelSources& sources, uint64_t id);

// Adds the pixel-source commands to the program's table.
void add_pixel_source_commands(CommandTable& table);

}  // namespace vintra
