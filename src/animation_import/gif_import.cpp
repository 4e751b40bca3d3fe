#include "animation_import/gif_import.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace vintra {
namespace {

constexpr size_t kHeaderBytes = 13;  // signature, logical screen descriptor
constexpr uint32_t kDefaultDelayMs = 100;
constexpr uint64_t kMaxDurationMs = 10'000;

// giflib pulls the file through this callback.
struct MemoryInput {
  std::string_view bytes;
  size_t at = 0;

  bool at_end() const { return at == bytes.size(); }
};

int read_memory(GifFileType* gif, GifByteType* into, int length) {
  auto* input = static_cast<MemoryInput*>(gif->UserData);
  const size_t count = std::min(static_cast<size_t>(std::max(length, 0)), input->bytes.size() - input->at);
  std::memcpy(into, input->bytes.data() + input->at, count);
  input->at += count;
  return static_cast<int>(count);
}

struct GifCloser {
  void operator()(GifFileType* gif) const { DGifCloseFile(gif, nullptr); }
};
using GifHandle = std::unique_ptr<GifFileType, GifCloser>;

uint32_t le16(std::string_view bytes, size_t at) {
  return static_cast<unsigned char>(bytes[at]) | uint32_t{static_cast<unsigned char>(bytes[at + 1])} << 8;
}

bool within_screen_limits(uint64_t width, uint64_t height) {
  return width >= 1 && width <= kMaxGifScreenSide && height >= 1 && height <= kMaxGifScreenSide;
}

uint32_t pixel_of(const GifColorType& colour) {
  return uint32_t{colour.Red} << 24 | uint32_t{colour.Green} << 16 | uint32_t{colour.Blue} << 8 | 0xFF;
}

// What the graphic control extension before an image says about it.
struct FrameControl {
  int disposal = DISPOSAL_UNSPECIFIED;
  uint32_t delay = 0;  // hundredths of a second
  int transparent_index = NO_TRANSPARENT_COLOR;  // 0..255 when there is one

  bool has_transparency() const { return transparent_index != NO_TRANSPARENT_COLOR; }
};

// Reads one extension; a graphic control extension updates `control`.
bool read_extension(GifFileType* gif, FrameControl& control) {
  int code = 0;
  GifByteType* block = nullptr;
  if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return false;
  if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr) {
    GraphicsControlBlock gcb{};
    if (DGifExtensionToGCB(block[0], block + 1, &gcb) == GIF_ERROR) return false;
    control.disposal = gcb.DisposalMode;
    control.delay = static_cast<uint32_t>(gcb.DelayTime);
    control.transparent_index = gcb.TransparentColor;
  }
  while (block != nullptr) {
    if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return false;
  }
  return true;
}

// The rows of a frame in the order the file holds them: interlaced images
// come in four passes.
std::vector<size_t> row_order(size_t height, bool interlaced) {
  std::vector<size_t> rows;
  rows.reserve(height);
  if (!interlaced) {
    for (size_t y = 0; y < height; ++y) rows.push_back(y);
    return rows;
  }
  constexpr std::array<std::pair<size_t, size_t>, 4> kPasses = {{{0, 8}, {4, 8}, {2, 4}, {1, 2}}};
  for (auto [start, step] : kPasses) {
    for (size_t y = start; y < height; y += step) rows.push_back(y);
  }
  return rows;
}

struct FrameRect {
  size_t left = 0;
  size_t top = 0;
  size_t width = 0;
  size_t height = 0;
};

void fill_rect(std::vector<uint32_t>& canvas, size_t canvas_width, const FrameRect& rect, uint32_t value) {
  for (size_t y = rect.top; y < rect.top + rect.height; ++y) {
    std::fill_n(canvas.begin() + static_cast<ptrdiff_t>(y * canvas_width + rect.left), rect.width, value);
  }
}

}  // namespace

Result<ImportResult> import_gif(std::string_view bytes, std::string name) {
  if (bytes.size() > kMaxAnimationFileBytes) return fail(kAnimationImportLimit);
  if (bytes.size() < kHeaderBytes || (bytes.substr(0, 6) != "GIF87a" && bytes.substr(0, 6) != "GIF89a")) {
    return fail(kAnimationImportInvalid);
  }
  if (!within_screen_limits(le16(bytes, 6), le16(bytes, 8))) return fail(kAnimationImportLimit);

  MemoryInput input{bytes};
  int open_error = 0;
  GifHandle gif(DGifOpen(&input, read_memory, &open_error));
  if (!gif) return fail(kAnimationImportInvalid);
  if (!within_screen_limits(static_cast<uint64_t>(gif->SWidth), static_cast<uint64_t>(gif->SHeight))) {
    return fail(kAnimationImportLimit);
  }
  const size_t width = static_cast<size_t>(gif->SWidth);
  const size_t height = static_cast<size_t>(gif->SHeight);

  const ColorMapObject* screen_colours = gif->SColorMap;
  uint32_t background = 0;
  if (screen_colours && gif->SBackGroundColor < screen_colours->ColorCount) {
    background = pixel_of(screen_colours->Colors[gif->SBackGroundColor]);
  }
  std::vector<uint32_t> canvas(width * height, 0);
  std::vector<ImportFrameValue> frames;
  std::vector<std::string> warnings = {"importGifFlattened"};
  FrameControl control;
  std::vector<GifPixelType> indices;

  for (;;) {
    // A file that stops cleanly after a whole record, without the trailer
    // byte, is read as ended: many writers leave the trailer out.
    if (input.at_end()) break;
    GifRecordType record = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif.get(), &record) == GIF_ERROR) return fail(kAnimationImportInvalid);
    if (record == TERMINATE_RECORD_TYPE) break;
    if (record == EXTENSION_RECORD_TYPE) {
      if (!read_extension(gif.get(), control)) return fail(kAnimationImportInvalid);
      continue;
    }

    // An image: the limits first, before anything of it is read.
    const uint64_t taken = frames.size();
    if (taken == kMaxGifImportFrames || (taken + 1) * width * height > kMaxGifImportCells) return fail(kAnimationImportLimit);
    if (DGifGetImageHeader(gif.get()) == GIF_ERROR) return fail(kAnimationImportInvalid);
    const GifImageDesc& image = gif->Image;
    const FrameRect rect{static_cast<size_t>(image.Left), static_cast<size_t>(image.Top),
                         static_cast<size_t>(image.Width), static_cast<size_t>(image.Height)};
    if (uint64_t{rect.width} * rect.height * 4 > kMaxGifFrameBytes || rect.width == 0 || rect.height == 0 ||
        uint64_t{rect.left} + rect.width > width || uint64_t{rect.top} + rect.height > height) {
      return fail(kAnimationImportInvalid);
    }
    const ColorMapObject* colours = image.ColorMap ? image.ColorMap : screen_colours;
    if (!colours) return fail(kAnimationImportInvalid);

    indices.resize(rect.width * rect.height);
    for (size_t y : row_order(rect.height, image.Interlace)) {
      if (DGifGetLine(gif.get(), indices.data() + y * rect.width, static_cast<int>(rect.width)) == GIF_ERROR) {
        return fail(kAnimationImportInvalid);
      }
    }

    // The pixel of each index; 0 (nothing drawn) for the transparent index
    // and for indices beyond the colour table.
    std::array<uint32_t, 256> palette{};
    const int colour_count = std::clamp(colours->ColorCount, 0, 256);
    for (int i = 0; i < colour_count; ++i) palette[static_cast<size_t>(i)] = pixel_of(colours->Colors[i]);
    if (control.has_transparency()) palette[static_cast<uint8_t>(control.transparent_index)] = 0;

    if (frames.empty() && !control.has_transparency()) std::fill(canvas.begin(), canvas.end(), background);
    std::optional<std::vector<uint32_t>> kept;
    if (control.disposal == DISPOSE_PREVIOUS) kept = canvas;

    for (size_t y = 0; y < rect.height; ++y) {
      const GifPixelType* row = indices.data() + y * rect.width;
      uint32_t* out = canvas.data() + (rect.top + y) * width + rect.left;
      for (size_t x = 0; x < rect.width; ++x) {
        if (const uint32_t pixel = palette[row[x]]) out[x] = pixel;
      }
    }

    const uint64_t asked_ms = uint64_t{control.delay} * 10;
    const uint32_t duration = control.delay == 0 ? kDefaultDelayMs : static_cast<uint32_t>(std::min(asked_ms, kMaxDurationMs));
    if (duration != asked_ms) push_import_warning(warnings, "importTimingAdjusted");
    std::vector<std::vector<uint32_t>> cels;
    cels.push_back(canvas);
    frames.push_back(import_frame_value(frames.size(), duration, std::move(cels)));

    if (control.disposal == DISPOSE_BACKGROUND) {
      fill_rect(canvas, width, rect, control.has_transparency() ? 0 : background);
    } else if (control.disposal == DISPOSE_PREVIOUS) {
      canvas = std::move(*kept);
    }
    // A control extension speaks for the one image after it.
    control = FrameControl{};
  }
  if (frames.empty()) return fail(kAnimationImportInvalid);

  std::vector<ImportLayerValue> layers;
  layers.push_back(import_layer_value(0, "GIF", 1));
  return build_import_project(std::move(name), static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                              std::move(layers), std::move(frames), std::move(warnings));
}

}  // namespace vintra
