#include "pixel_source/pixel_source_commands.h"

#include <memory>
#include <vector>

#include "files/file_session.h"
#include "io/regular_file.h"
#include "app_state.h"
#include "lib/args.h"
#include "lib/json_writer.h"
#include "lib/services.h"
#include "pixel_source/decode_pixel_source.h"
#include "pixel_source/resample.h"

namespace vintra {
namespace {

const std::vector<FileFilter>& source_filters() {
  static const std::vector<FileFilter> filters = {{"PNG / JPEG", {"png", "jpg", "jpeg"}}};
  return filters;
}

// The file's bytes; a file that cannot be opened or read, or is no regular
// file, answers the source failure, one over the limit the limit failure.
Result<std::string> read_source_file(const std::filesystem::path& path) {
  auto bytes = read_regular_file(path, {kMaxPixelSourceFileBytes, kPixelSourceLimit});
  if (!bytes && bytes.error() != kPixelSourceLimit) return fail(kPixelSourceInvalid);
  return bytes;
}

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

Result<std::string> open_pixel_source_file(PixelSources& sources, uint64_t id, const std::filesystem::path& path) {
  auto bytes = read_source_file(path);
  if (!bytes) return std::move(bytes).failure();
  auto decoded = decode_pixel_source(*bytes);
  if (!decoded) return std::move(decoded).failure();
  // The file's bytes are not needed past this point; the image may be large.
  *bytes = std::string();
  auto source = std::make_shared<const PixelSource>(std::move(*decoded));
  const Size preview = preview_size(source->width, source->height);
  auto shown = resample_pixel_source(*source, preview.width, preview.height, "smooth");
  if (!shown) return std::move(shown).failure();

  JsonWriter writer;
  writer.reserve(shown->rgba.size() * 4 + 512);
  writer.begin_object();
  writer.key("id").number(id);
  writer.key("name").string(file_stem_for_page(path, kMaxPixelSourceNameUnits));
  writer.key("width").number(source->width);
  writer.key("height").number(source->height);
  writer.key("preview");
  write_rgba_image(writer, std::nullopt, shown->width, shown->height, shown->rgba);
  writer.end_object();

  if (auto held = hold_pixel_source(sources, id, std::move(source)); !held) return std::move(held).failure();
  return writer.take();
}

Reply run_open_pixel_source(Request& request, CommandContext& context) {
  PixelSources& sources = context.state->pixel_sources;
  const uint64_t id = sources.next_id();
  auto path = context.services.dialogs->open_file(request.window_label, source_filters());
  if (!path) return Reply::null();
  auto answer = open_pixel_source_file(sources, id, *path);
  if (!answer) return Reply::failure(answer.error());
  return Reply::json(std::move(*answer));
}

Reply run_resize_pixel_source(Request& request, CommandContext& context) {
  ArgReader args(request, "resize_pixel_source");
  auto id = args.u64("id");
  if (!id) return Reply::failure(id.error());
  auto width = args.u32("width");
  if (!width) return Reply::failure(width.error());
  auto height = args.u32("height");
  if (!height) return Reply::failure(height.error());
  auto method = args.text("method");
  if (!method) return Reply::failure(method.error());

  auto source = find_pixel_source(context.state->pixel_sources, *id);
  if (!source) return Reply::failure(source.error());
  auto resampled = resample_pixel_source(**source, *width, *height, *method);
  if (!resampled) return Reply::failure(resampled.error());
  return Reply::json(rgba_image_json(std::nullopt, resampled->width, resampled->height, resampled->rgba));
}

void add_pixel_source_commands(CommandTable& table) {
  table.add(Command::OpenPixelSource, run_open_pixel_source);
  table.add(Command::ResizePixelSource, run_resize_pixel_source);
  table.add(Command::ReleasePixelSource, answer_release_pixel_source);
}

}  // namespace vintra
