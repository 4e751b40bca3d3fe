#include "pixel_source/pixel_sources.h"

namespace vintra {

Result<void> release_pixel_source(PixelSources& sources, uint64_t id) {
  std::shared_ptr<const PixelSource> released;
  {
    auto lock = sources.held.lock();
    if (!lock) return std::move(lock).failure();
    std::optional<HeldSource>& slot = **lock;
    if (slot && slot->id == id) {
      released = std::move(slot->image);
      slot.reset();
    }
  }
  // The image (possibly large) is freed outside the lock.
  return {};
}

}  // namespace vintra
