#include "pixel_source/pixel_sources.h"

#include <utility>

#include "lib/blocking_pool.h"

namespace vintra {
namespace {

// Images from this size up are let go on the blocking pool: the release is
// answered on the main thread, and giving back tens of megabytes there would
// stall the windows for the time the system takes to unmap them.
constexpr size_t kFreeElsewhereBytes = size_t{4} << 20;

void let_go(std::shared_ptr<const PixelSource> image) {
  if (!image || image.use_count() > 1 || image->rgba.size() < kFreeElsewhereBytes) return;
  shared_blocking_pool().submit([image = std::move(image)](uint64_t) mutable { image.reset(); });
}

}  // namespace

Result<void> hold_pixel_source(PixelSources& sources, uint64_t id, std::shared_ptr<const PixelSource> image) {
  std::shared_ptr<const PixelSource> replaced;
  {
    auto lock = sources.held.lock();
    if (!lock) return std::move(lock).failure();
    std::optional<HeldSource>& slot = **lock;
    if (slot) replaced = std::move(slot->image);
    slot = HeldSource{id, std::move(image)};
  }
  // The replaced image (possibly large) is freed outside the lock.
  return {};
}

Result<std::shared_ptr<const PixelSource>> find_pixel_source(PixelSources& sources, uint64_t id) {
  auto lock = sources.held.lock();
  if (!lock) return std::move(lock).failure();
  const std::optional<HeldSource>& slot = **lock;
  if (!slot || slot->id != id) return fail(kPixelSourceExpired);
  return slot->image;
}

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
  let_go(std::move(released));
  return {};
}

}  // namespace vintra
