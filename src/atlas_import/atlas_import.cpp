/*
 * Turns an atlas bundle back into a one-layer project. import_atlas_bundle requires exactly two
 * archive entries, then reads and parses the description and passes it through check_description's
 * limits and layout rules. Only then does it read the PNG and decode it at exactly the size the
 * description states. cut_frame shrinks each frame rectangle by the scale into one cel, and the
 * project is written as text. The order is required: every rectangle is proved inside the sheet
 * and clear of the others before any pixel is indexed, because cut_frame does no bounds checks of
 * its own. run_import_atlas wraps this with the file dialog and the file read.
 */
#include "atlas_import/atlas_import.h"

#include <cstring>
#include <variant>
#include <vector>

#include "atlas_export/atlas_format.h"
#include "io/regular_file.h"
#include "io/stored_zip.h"
#include "image_import/png_decode.h"
#include "lib/services.h"
#include "lib/utf8.h"

namespace vintra {
namespace {

// Every size and place below comes from the file: sums and products are
// taken in 64 bits, where no 32-bit field can wrap them (an edge at
// 4,294,967,280 plus a width of 32 is 4,294,967,312, not 16).
static_assert(sizeof(size_t) == 8, "sheet offsets are computed in 64 bits");

constexpr size_t kMinVersionBytes = 1;
// A version string must be between 1 and 64 bytes long.
constexpr size_t kMaxVersionBytes = 64;

// An entry's bytes under `limit`, or the import's failure for it.
Result<std::string_view> read_entry(const zip::StoredZipReader& archive, std::string_view name, uint64_t limit) {
  auto read = archive.read(name, limit);
  // archive.read answers with either the entry's bytes or a ZipEntryFault. TooLarge becomes the
  // limit code, and any other fault becomes invalid.
  if (const auto* data = std::get_if<std::string_view>(&read)) return *data;
  return fail(std::get<zip::ZipEntryFault>(read) == zip::ZipEntryFault::TooLarge ? kAtlasImportLimit
                                                                                  : kAtlasImportInvalid);
}

bool is_in_range(uint64_t value, uint64_t low, uint64_t high) { return value >= low && value <= high; }

// The description's own rules, before the sheet is looked at.
Result<void> check_description(const atlas::Atlas& atlas) {
  const atlas::Meta& meta = atlas.meta;
  // App and schema are checked first, so a description from another application is reported as
  // unsupported rather than invalid.
  if (meta.app != atlas::kApp || meta.schema_version != atlas::kSchemaVersion) return fail(kAtlasImportUnsupported);
  if (!is_in_range(meta.version.size(), kMinVersionBytes, kMaxVersionBytes) || meta.image != atlas::kSheetEntry ||
      meta.format != atlas::kPixelFormat || !is_in_range(meta.scale, atlas::kMinScale, atlas::kMaxScale) ||
      atlas.frames.empty()) {
    return fail(kAtlasImportInvalid);
  }

  const atlas::Size& sheet = meta.size;
  // Every frame must share the first frame's source size (checked in the loop), so this one size
  // becomes the project's width and height.
  const atlas::Size& source = atlas.frames.front().source_size;
  // Products are taken in 64 bits. A 65,536 x 65,536 sheet is 2^32 pixels, which would read as 0
  // in 32 bits and pass. The frame count times the source pixels bounds the total size of all cels
  // built later.
  if (atlas.frames.size() > atlas::kMaxImportedFrames || !is_in_range(sheet.w, 1, atlas::kMaxSheetSide) ||
      !is_in_range(sheet.h, 1, atlas::kMaxSheetSide) || uint64_t{sheet.w} * sheet.h > atlas::kMaxSheetPixels ||
      !is_in_range(source.w, 1, atlas::kMaxSourceSide) || !is_in_range(source.h, 1, atlas::kMaxSourceSide) ||
      uint64_t{atlas.frames.size()} * source.w * source.h > atlas::kMaxImportedSourcePixels) {
    return fail(kAtlasImportLimit);
  }

  // Widening the scale to 64 bits keeps scale * source.w from wrapping.
  const uint64_t scale = meta.scale;
  for (size_t i = 0; i < atlas.frames.size(); ++i) {
    const atlas::Frame& frame = atlas.frames[i];
    const atlas::Rect& rect = frame.frame;
    // Each rectangle must be exactly the source size times the scale, and its far edges must lie
    // within the sheet. With x at 4,294,967,280 and w at 32, the 64-bit sum is 4,294,967,312,
    // which exceeds any sheet width and fails here.
    const bool valid = frame.source_frame_index <= atlas::kMaxSourceFrameIndex &&
                       is_in_range(frame.duration, atlas::kMinDurationMs, atlas::kMaxDurationMs) &&
                       frame.source_size.w == source.w && frame.source_size.h == source.h &&
                       rect.w == scale * source.w && rect.h == scale * source.h &&
                       uint64_t{rect.x} + rect.w <= sheet.w && uint64_t{rect.y} + rect.h <= sheet.h;
    if (!valid) return fail(kAtlasImportInvalid);
    // Each frame is compared with every earlier one. Rectangles that only share an edge pass,
    // because rects_overlap counts shared pixels only.
    for (size_t earlier = 0; earlier < i; ++earlier) {
      if (atlas::rects_overlap(atlas.frames[earlier].frame, rect)) return fail(kAtlasImportInvalid);
    }
  }
  return {};
}

Result<RgbaPixels> decode_sheet(std::string_view png, const atlas::Size& size) {
  PngLimits limits;
  limits.max_side = atlas::kMaxSheetSide;
  limits.max_pixels = atlas::kMaxSheetPixels;
  // exact_size and rgba8_only make a sheet of a different size, a palette sheet or a 16-bit sheet
  // fail to decode; all of these become invalid.
  limits.exact_size = PngSize{size.w, size.h};
  limits.decoder_memory = kAtlasSheetDecoderMemory;
  limits.rgba8_only = true;
  PngMemorySource source({reinterpret_cast<const uint8_t*>(png.data()), png.size()});
  PngDecode decoded = decode_png(source, limits);
  // The buffer length is checked again against w x h x 4, because cut_frame indexes it with that
  // row stride and no bounds checks.
  if (!decoded.ok() || decoded.image->rgba.size() != uint64_t{size.w} * size.h * 4) return fail(kAtlasImportInvalid);
  return std::move(*decoded.image);
}

// The frame at its own size: every scale x scale block of the sheet must
// hold one colour, which becomes the cel's pixel.
Result<std::vector<uint32_t>> cut_frame(const RgbaPixels& sheet, const atlas::Rect& rect, const atlas::Size& source,
                                        uint32_t scale) {
  // stride is the byte length of one sheet row; row_bytes is the byte width of the frame's
  // rectangle.
  const size_t stride = size_t{sheet.width} * 4;
  const size_t row_bytes = size_t{rect.w} * 4;
  std::vector<uint32_t> cel(size_t{source.w} * source.h);
  for (size_t v = 0; v < source.h; ++v) {
    // top is the first byte of the band of scale rows for source row v. For example, at scale 3
    // with rect.y 0 and rect.x 48, v = 1 starts at sheet row 3, byte 192.
    const uint8_t* top = sheet.rgba.data() + (size_t{rect.y} + v * scale) * stride + size_t{rect.x} * 4;
    for (size_t u = 0; u < source.w; ++u) {
      const uint8_t* block = top + u * scale * 4;
      // Within the band's top row, every pixel of the block must equal the block's first pixel.
      for (size_t k = 1; k < scale; ++k) {
        if (std::memcmp(block + k * 4, block, 4) != 0) return fail(kAtlasImportScaleChanged);
      }
      // Packs the bytes as R, G, B, A from the high byte down: R 0x28, G 0, B 0xC8, A 0xFF gives
      // 0x2800C8FF.
      cel[v * source.w + u] = uint32_t{block[0]} << 24 | uint32_t{block[1]} << 16 | uint32_t{block[2]} << 8 | block[3];
    }
    // The block's other rows repeat its top row.
    for (size_t k = 1; k < scale; ++k) {
      // One compare per row covers the whole rectangle's width. Together with the per-pixel check
      // above, this makes every block a single colour. At scale 1 both loops run zero times.
      if (std::memcmp(top + k * stride, top, row_bytes) != 0) return fail(kAtlasImportScaleChanged);
    }
  }
  return cel;
}

}  // namespace

Result<ImportResult> import_atlas_bundle(std::string_view bundle, std::string name) {
  // The size is checked before the archive is parsed.
  if (bundle.size() > kMaxAtlasBundleBytes) return fail(kAtlasImportLimit);
  auto archive = zip::StoredZipReader::open(bundle);
  // Any third entry, such as a folder, makes the bundle invalid.
  if (!archive || archive->entries().size() != 2) return fail(kAtlasImportInvalid);

  auto description = read_entry(*archive, atlas::kDescriptionEntry, kMaxAtlasDescriptionBytes);
  // read_entry's code is passed on, so an oversized description reports the limit code.
  if (!description) return std::move(description).failure();
  auto atlas = atlas::read_atlas_json(*description);
  // Every parse failure of the description counts as invalid, whatever its cause.
  if (!atlas) return fail(kAtlasImportInvalid);
  if (auto checked = check_description(*atlas); !checked) return std::move(checked).failure();

  auto png = read_entry(*archive, atlas::kSheetEntry, kMaxAtlasSheetBytes);
  if (!png) return std::move(png).failure();
  auto sheet = decode_sheet(*png, atlas->meta.size);
  if (!sheet) return std::move(sheet).failure();

  // check_description has already made every frame's source size equal to this one.
  const atlas::Size source = atlas->frames.front().source_size;
  const uint32_t scale = atlas->meta.scale;
  ImportProject project;
  project.version = 5;
  project.name = std::move(name);
  project.width = source.w;
  project.height = source.h;
  project.layers.push_back(ImportLayerValue{"atlas-layer", "", 1, true, false, "normal"});
  project.frames.reserve(atlas->frames.size());
  // Frames follow the description's array order, not source order, and each frame gets an id from
  // its position and keeps its own duration.
  for (size_t i = 0; i < atlas->frames.size(); ++i) {
    const atlas::Frame& frame = atlas->frames[i];
    auto cel = cut_frame(*sheet, frame.frame, source, scale);
    if (!cel) return std::move(cel).failure();
    std::vector<std::vector<uint32_t>> cels;
    cels.push_back(std::move(*cel));
    project.frames.push_back(ImportFrameValue{"atlas-frame-" + std::to_string(i), frame.duration, std::move(cels)});
  }
  // The pixels are in the project's frames now.
  sheet->rgba = {};

  auto text = write_import_project(project);
  if (!text) return fail(kAtlasImportInvalid);
  // Two warnings are always given; the third is added only when the frames were shrunk from a
  // scale above 1.
  std::vector<std::string> warnings = {"atlasImportFlattened", "atlasImportSequence"};
  if (scale > 1) warnings.emplace_back("atlasImportUnscaled");
  return ImportResult{std::move(*text), std::move(warnings)};
}

std::string atlas_project_name(const std::filesystem::path& path) {
  // stem() drops only the last extension ("hero.walk.zip" gives "hero.walk"). Invalid bytes are
  // replaced before the cut, and the cut counts characters, not bytes.
  return std::string(utf8_prefix(to_valid_utf8(path.stem().string()), kMaxAtlasNameCharacters));
}

Reply run_import_atlas(Request& request, CommandContext& context) {
  static const std::vector<FileFilter> filters = {{"vintra PNG + JSON", {"zip"}}};
  auto path = context.services.dialogs->open_file(request.window_label, filters);
  if (!path) return Reply::null();
  auto bundle = read_regular_file(*path, FileSizeLimit{kMaxAtlasBundleBytes, kAtlasImportLimit});
  // Only a read refused for size keeps the limit code; any other read failure, such as a missing
  // file or a pipe, becomes invalid.
  if (!bundle) return Reply::failure(bundle.error() == kAtlasImportLimit ? kAtlasImportLimit : kAtlasImportInvalid);
  auto result = import_atlas_bundle(*bundle, atlas_project_name(*path));
  // The import's own error text passes through unchanged.
  if (!result) return Reply::failure(result.error());
  return Reply::json(import_result_json(*result));
}

void add_atlas_import_commands(CommandTable& table) { table.add(Command::ImportAtlas, run_import_atlas); }

}  // namespace vintra
