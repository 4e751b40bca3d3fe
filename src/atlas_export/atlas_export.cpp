#include "atlas_export/atlas_export.h"

#include <vector>

#include "atlas_export/atlas_format.h"
#include "io/default_file_name.h"
#include "io/export_file.h"
#include "png_export/png_export.h"
#include "io/stored_zip.h"
#include "lib/app_config.h"
#include "lib/args.h"
#include "lib/services.h"

namespace vintra {
namespace {

atlas::Rect rect_of(const AtlasCell& cell) { return {cell.height, cell.width, cell.x, cell.y}; }

bool is_valid_cell(const AtlasCell& cell, const AtlasCell& first, uint32_t width, uint32_t height, uint32_t scale) {
  const uint64_t max_side = uint64_t{atlas::kMaxSourceSide} * scale;
  return cell.source_index <= atlas::kMaxSourceFrameIndex &&                                   //
         cell.width >= 1 && cell.width <= max_side && cell.width % scale == 0 &&               //
         cell.height >= 1 && cell.height <= max_side && cell.height % scale == 0 &&            //
         uint64_t{cell.x} + cell.width <= width && uint64_t{cell.y} + cell.height <= height &&  //
         cell.duration_ms >= atlas::kMinDurationMs && cell.duration_ms <= atlas::kMaxDurationMs &&
         cell.width == first.width && cell.height == first.height;
}

}  // namespace

Result<void> validate_atlas_frames(uint32_t width, uint32_t height, uint32_t scale, std::span<const AtlasCell> frames,
                                   size_t rgba_length) {
  const uint64_t pixels = uint64_t{width} * height;
  const bool sheet_ok = scale >= atlas::kMinScale && scale <= atlas::kMaxScale &&  //
                        width >= 1 && width <= atlas::kMaxSheetSide && height >= 1 && height <= atlas::kMaxSheetSide &&
                        pixels <= atlas::kMaxSheetPixels && rgba_length == pixels * 4 &&  //
                        !frames.empty() && frames.size() <= atlas::kMaxWrittenFrames;
  if (!sheet_ok) return fail("Invalid atlas dimensions or buffer");
  for (size_t i = 0; i < frames.size(); ++i) {
    if (!is_valid_cell(frames[i], frames[0], width, height, scale)) return fail("Invalid atlas frame");
    for (size_t earlier = 0; earlier < i; ++earlier) {
      if (atlas::rects_overlap(rect_of(frames[i]), rect_of(frames[earlier]))) return fail("Overlapping atlas frames");
    }
  }
  return {};
}

Result<std::string> build_atlas_bundle(uint32_t width, uint32_t height, uint32_t scale,
                                       std::span<const AtlasCell> frames, std::span<const uint8_t> rgba) {
  if (auto valid = validate_atlas_frames(width, height, scale, frames, rgba.size()); !valid) {
    return std::move(valid).failure();
  }
  auto sheet = encode_png_rgba(width, height, rgba);
  if (!sheet) return std::move(sheet).failure();

  atlas::Atlas description;
  description.meta.scale = scale;
  description.meta.size = {height, width};
  description.meta.version = std::string(config::kVersion);
  description.frames.reserve(frames.size());
  for (const AtlasCell& cell : frames) {
    description.frames.push_back({cell.duration_ms, rect_of(cell), cell.source_index, {cell.height / scale, cell.width / scale}});
  }

  zip::StoredZipWriter archive;
  if (auto added = archive.add(atlas::kSheetEntry, *sheet); !added) return std::move(added).failure();
  sheet->clear();
  sheet->shrink_to_fit();
  if (auto added = archive.add(atlas::kDescriptionEntry, atlas::write_atlas_json(description)); !added) {
    return std::move(added).failure();
  }
  return archive.finish();
}

Reply run_export_atlas(Request& request, CommandContext& context) {
  ArgReader args(request, "export_atlas");
  auto name = args.text("name");
  if (!name) return Reply::failure(name.error());
  auto width = args.u32("width");
  if (!width) return Reply::failure(width.error());
  auto height = args.u32("height");
  if (!height) return Reply::failure(height.error());
  auto scale = args.u32("scale");
  if (!scale) return Reply::failure(scale.error());
  auto frames = args.records<AtlasCell>("frames", {"AtlasFrame", 6}, [](RecordReader& r, AtlasCell& cell) {
    r.u32("sourceIndex", cell.source_index);
    r.u32("x", cell.x);
    r.u32("y", cell.y);
    r.u32("width", cell.width);
    r.u32("height", cell.height);
    r.u32("durationMs", cell.duration_ms);
  });
  if (!frames) return Reply::failure(frames.error());
  auto rgba = args.bytes("rgba");
  if (!rgba) return Reply::failure(rgba.error());
  // Everything is read; the request's JSON (up to ~120 MB) need not outlive the dialog.
  request.body = std::string();

  if (auto valid = validate_atlas_frames(*width, *height, *scale, *frames, rgba->size()); !valid) {
    return Reply::failure(valid.error());
  }
  static const std::vector<FileFilter> filters = {{"Spritesheet PNG + JSON", {"zip"}}};
  return save_export(context, request.window_label, filters, default_file_name(*name) + "-spritesheet.zip",
                     [&] { return build_atlas_bundle(*width, *height, *scale, *frames, *rgba); });
}

void add_atlas_export_commands(CommandTable& table) { table.add(Command::ExportAtlas, run_export_atlas); }

}  // namespace vintra
