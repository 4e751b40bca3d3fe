#include "animation_import/exchange_import.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "animation_import/gif_import.h"
#include "compat_export/piskel_format.h"
#include "io/base64.h"
#include "image_import/png_decode.h"

namespace vintra {
namespace {

constexpr double kMinDurationMs = 10;
constexpr double kMaxDurationMs = 10'000;

// Every count and index here comes from the file: products are taken in 64
// bits, after each factor has been bounded.
static_assert(sizeof(size_t) == 8, "grid sizes are computed in 64 bits");

struct Grid {
  uint64_t columns = 0;
  uint64_t rows = 0;
};

// The grid a chunk's layout describes, its indices marked in `seen`; none
// when the layout breaks a rule: 1..frameCount columns of the same 1..n rows,
// columns x rows at most frameCount, every index below frameCount and seen
// once in the whole layer.
std::optional<Grid> check_layout(const std::vector<std::vector<uint64_t>>& layout, uint64_t frame_count,
                                 std::vector<bool>& seen) {
  const uint64_t columns = layout.size();
  if (columns < 1 || columns > frame_count) return std::nullopt;
  const uint64_t rows = layout.front().size();
  if (rows < 1 || rows > frame_count || rows * columns > frame_count) return std::nullopt;
  for (const std::vector<uint64_t>& column : layout) {
    if (column.size() != rows) return std::nullopt;
    for (uint64_t index : column) {
      if (index >= frame_count || seen[index]) return std::nullopt;
      seen[index] = true;
    }
  }
  return Grid{columns, rows};
}

// The pixels of a chunk's data URL, decoded at exactly the grid's size.
std::optional<DecodedImage> decode_chunk_png(std::string_view data_url, const Grid& grid, uint32_t width,
                                             uint32_t height) {
  if (!data_url.starts_with(piskel::kPngDataUrlPrefix)) return std::nullopt;
  auto png = base64_decode(data_url.substr(piskel::kPngDataUrlPrefix.size()));
  if (!png) return std::nullopt;
  // At most 1024 x 128 a side: the decoder's pixel limit refuses what is too large.
  const PngSize expected{static_cast<uint32_t>(width * grid.columns), static_cast<uint32_t>(height * grid.rows)};
  PngMemorySource source({reinterpret_cast<const uint8_t*>(png->data()), png->size()});
  auto image = decode_png_rgba(source, {}, expected);
  if (!image) return std::nullopt;
  return std::move(*image);
}

// Copies each frame's block of the chunk's image into that frame's cel.
void cut_chunk(const DecodedImage& image, const std::vector<std::vector<uint64_t>>& layout, uint32_t width,
               uint32_t height, std::vector<std::vector<uint32_t>>& cels) {
  const size_t stride = size_t{image.width} * 4;
  for (size_t c = 0; c < layout.size(); ++c) {
    for (size_t r = 0; r < layout[c].size(); ++r) {
      std::vector<uint32_t>& cel = cels[layout[c][r]];
      for (size_t y = 0; y < height; ++y) {
        const uint8_t* in = image.rgba.data() + (r * height + y) * stride + c * width * 4;
        uint32_t* out = cel.data() + y * width;
        for (size_t x = 0; x < width; ++x, in += 4) {
          out[x] = uint32_t{in[0]} << 24 | uint32_t{in[1]} << 16 | uint32_t{in[2]} << 8 | in[3];
        }
      }
    }
  }
}

// The cels of one layer, one a frame, or the failure text.
Result<std::vector<std::vector<uint32_t>>> read_layer_cels(const piskel::PiskelLayer& layer, uint32_t width,
                                                            uint32_t height) {
  const uint64_t frame_count = layer.frame_count;
  if (layer.chunks.has_value() == layer.base64_png.has_value()) return fail(kAnimationImportInvalid);
  std::vector<piskel::Chunk> strip;
  if (layer.base64_png) {
    // All frames side by side in one row: one column a frame.
    piskel::Chunk chunk{{}, *layer.base64_png};
    for (uint64_t i = 0; i < frame_count; ++i) chunk.layout.push_back({i});
    strip.push_back(std::move(chunk));
  }
  const std::vector<piskel::Chunk>& chunks = layer.chunks ? *layer.chunks : strip;
  if (chunks.empty() || chunks.size() > frame_count) return fail(kAnimationImportInvalid);

  std::vector<std::vector<uint32_t>> cels(frame_count, std::vector<uint32_t>(size_t{width} * height));
  std::vector<bool> seen(frame_count, false);
  for (const piskel::Chunk& chunk : chunks) {
    const auto grid = check_layout(chunk.layout, frame_count, seen);
    if (!grid) return fail(kAnimationImportInvalid);
    const auto image = decode_chunk_png(chunk.base64_png, *grid, width, height);
    if (!image) return fail(kAnimationImportInvalid);
    cut_chunk(*image, chunk.layout, width, height, cels);
  }
  if (std::find(seen.begin(), seen.end(), false) != seen.end()) return fail(kAnimationImportInvalid);
  return cels;
}

}  // namespace

Result<ImportResult> import_exchange_project(std::string_view bytes) {
  if (bytes.size() > kMaxAnimationFileBytes) return fail(kAnimationImportLimit);
  auto file = piskel::read_piskel_file(bytes);
  if (!file) return fail(kAnimationImportInvalid);
  if (file->model_version != piskel::kModelVersion) return fail(kPiskelVersionUnsupported);
  piskel::Piskel& piskel = file->piskel;
  const uint32_t width = piskel.width;
  const uint32_t height = piskel.height;
  if (width < 1 || width > kMaxExchangeSide || height < 1 || height > kMaxExchangeSide) {
    return fail(kAnimationImportLimit);
  }
  const size_t layer_count = piskel.layers.size();
  if (layer_count < 1 || layer_count > kMaxExchangeLayers) return fail(kAnimationImportLimit);
  if (!std::isfinite(piskel.fps) || !(piskel.fps > 0)) return fail(kAnimationImportInvalid);

  // Clamped while still a double: a tiny rate gives a huge (or infinite)
  // duration that no integer type holds.
  std::vector<std::string> warnings;
  const double rounded = std::round(1000.0 / piskel.fps);
  const double clamped = std::clamp(rounded, kMinDurationMs, kMaxDurationMs);
  if (clamped != rounded) push_import_warning(warnings, "importTimingAdjusted");
  const auto duration = static_cast<uint32_t>(clamped);
  if (!piskel.description.empty()) push_import_warning(warnings, "importDescriptionOmitted");
  const bool hides_frames = std::any_of(piskel.hidden_frames.begin(), piskel.hidden_frames.end(),
                                        [](const std::string& value) { return value != "null" && value != "\"\""; });
  if (hides_frames) push_import_warning(warnings, "importHiddenFramesIncluded");

  std::vector<ImportLayerValue> layers;
  std::vector<ImportFrameValue> frames;
  for (size_t l = 0; l < layer_count; ++l) {
    auto layer = piskel::read_piskel_layer(piskel.layers[l]);
    if (!layer) return fail(kAnimationImportInvalid);
    // The layer's text is not needed again.
    piskel.layers[l] = {};
    const uint64_t frame_count = layer->frame_count;
    if (frame_count < 1 || frame_count > kMaxExchangeFrames ||
        frame_count * width * height * layer_count > kMaxExchangeCells) {
      return fail(kAnimationImportLimit);
    }
    if (!std::isfinite(layer->opacity) || layer->opacity < 0 || layer->opacity > 1) return fail(kAnimationImportInvalid);
    if (l == 0) {
      for (size_t f = 0; f < frame_count; ++f) frames.push_back(import_frame_value(f, duration, {}));
    } else if (frame_count != frames.size()) {
      return fail(kAnimationImportInvalid);
    }

    auto cels = read_layer_cels(*layer, width, height);
    if (!cels) return std::move(cels).failure();
    // + 0.0 writes a negative zero as 0.
    layers.push_back(import_layer_value(l, std::move(layer->name), layer->opacity + 0.0));
    for (size_t f = 0; f < frames.size(); ++f) frames[f].cels.push_back(std::move((*cels)[f]));
  }
  return build_import_project(std::move(piskel.name), width, height, std::move(layers), std::move(frames),
                              std::move(warnings));
}

}  // namespace vintra
