#include "pixel_source/pixel_sources.h"

#include "app_state.h"
#include "lib/args.h"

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

namespace {

// Answered in place by the dispatcher: null, the argument error, or the
// pixel sources' fixed text when their lock is broken.
Reply answer_release_pixel_source(Request& request, CommandContext& context) {
  ArgReader args(request, "release_pixel_source");
  auto id = args.u64("id");
  if (!id) return Reply::failure(id.error());
  auto released = release_pixel_source(context.state->pixel_sources, *id);
  if (!released) return Reply::failure(released.error());
  return Reply::null();
}

}  // namespace

void add_pixel_source_commands(CommandTable& table) {
  table.add(Command::ReleasePixelSource, answer_release_pixel_source);
}

}  // namespace vintra
