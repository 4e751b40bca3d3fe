#include "gif_export/gif_encoder.h"

#include <array>
#include <bit>
#include <cstring>
#include <memory>

#include "gif_export/gif_lzw.h"
#include "gif_export/neuquant.h"

namespace vintra {
namespace {

static_assert(std::endian::native == std::endian::little, "pixels are read as little-endian words");

constexpr size_t kMaxTableEntries = 256;
constexpr uint32_t kTransparent = 0;  // every transparent pixel after the cut
constexpr uint32_t kOpaqueBit = 0xFF000000u;

void put16(std::string& out, uint32_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

// The frame as words R | G << 8 | B << 16 | A << 24 after the alpha cut:
// alpha 128 and above becomes 255 with the colour kept, below becomes 0 0 0 0.
std::vector<uint32_t> cut_alpha(std::span<const uint8_t> rgba) {
  std::vector<uint32_t> pixels(rgba.size() / 4);
  for (size_t i = 0; i < pixels.size(); ++i) {
    uint32_t word;
    std::memcpy(&word, rgba.data() + i * 4, 4);
    pixels[i] = (word >> 31) ? (word | kOpaqueBit) : kTransparent;
  }
  return pixels;
}

// The distinct values of a frame in order of first appearance, up to 256,
// with each pixel's index into them. Gives up (false) at the 257th value.
class ExactTable {
 public:
  bool build(std::span<const uint32_t> pixels, std::vector<uint8_t>& indices) {
    indices.resize(pixels.size());
    uint32_t last_value = 0;
    uint8_t last_index = 0;
    bool have_last = false;
    for (size_t i = 0; i < pixels.size(); ++i) {
      const uint32_t value = pixels[i];
      if (!have_last || value != last_value) {
        int index = find_or_add(value);
        if (index < 0) return false;
        last_value = value;
        last_index = static_cast<uint8_t>(index);
        have_last = true;
      }
      indices[i] = last_index;
    }
    return true;
  }
  const std::vector<uint32_t>& values() const { return values_; }

 private:
  static constexpr int kSlotBits = 10;  // four times the most values kept
  static constexpr uint32_t kSlots = 1u << kSlotBits;

  int find_or_add(uint32_t value) {
    uint32_t slot = (value * 2654435761u) >> (32 - kSlotBits);
    for (;; slot = (slot + 1) & (kSlots - 1)) {
      const int16_t index = slots_[slot];
      if (index < 0) break;
      if (values_[index] == value) return index;
    }
    if (values_.size() == kMaxTableEntries) return -1;
    slots_[slot] = static_cast<int16_t>(values_.size());
    values_.push_back(value);
    return slots_[slot];
  }

  std::array<int16_t, kSlots> slots_ = filled();
  std::vector<uint32_t> values_;

  static std::array<int16_t, kSlots> filled() {
    std::array<int16_t, kSlots> slots;
    slots.fill(-1);
    return slots;
  }
};

void append_rgb(std::vector<uint8_t>& rgb, uint32_t value) {
  rgb.push_back(static_cast<uint8_t>(value));
  rgb.push_back(static_cast<uint8_t>(value >> 8));
  rgb.push_back(static_cast<uint8_t>(value >> 16));
}

uint32_t squared_rgb_distance(uint32_t a, uint32_t b) {
  uint32_t sum = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    sum += static_cast<uint32_t>(d * d);
  }
  return sum;
}

// Frees the least-used entry of a full table of opaque colours (the lowest
// index among equal counts) and answers its index: its pixels move to the
// other entry nearest its colour (the lowest index among equal distances).
uint8_t free_least_used_entry(const std::vector<uint32_t>& values, std::vector<uint8_t>& indices) {
  std::array<size_t, kMaxTableEntries> uses{};
  for (uint8_t index : indices) ++uses[index];
  size_t freed = 0;
  for (size_t i = 1; i < values.size(); ++i) {
    if (uses[i] < uses[freed]) freed = i;
  }
  size_t nearest = freed == 0 ? 1 : 0;
  uint32_t nearest_distance = squared_rgb_distance(values[nearest], values[freed]);
  for (size_t i = nearest + 1; i < values.size(); ++i) {
    const uint32_t distance = squared_rgb_distance(values[i], values[freed]);
    if (i != freed && distance < nearest_distance) {
      nearest = i;
      nearest_distance = distance;
    }
  }
  for (uint8_t& index : indices) {
    if (index == freed) index = static_cast<uint8_t>(nearest);
  }
  return static_cast<uint8_t>(freed);
}

GifPalette exact_palette(const ExactTable& table, std::vector<uint8_t> indices) {
  GifPalette palette;
  palette.indices = std::move(indices);
  const auto& values = table.values();
  int transparent = -1;
  for (size_t i = 0; i < values.size(); ++i) {
    append_rgb(palette.rgb, values[i]);
    if (values[i] == kTransparent) transparent = static_cast<int>(i);
  }
  // No transparent pixel: every frame still names a transparent index, or a
  // reader that restores this frame to the background colour before the next
  // would show the next frame's transparent pixels in that colour. An unused
  // black entry serves while there is room; a full table gives up its
  // least-used colour.
  if (transparent >= 0) {
    palette.transparent = static_cast<uint8_t>(transparent);
  } else if (values.size() < kMaxTableEntries) {
    palette.transparent = static_cast<uint8_t>(values.size());
    append_rgb(palette.rgb, 0);
  } else {
    palette.transparent = free_least_used_entry(values, palette.indices);
  }
  return palette;
}

// Maps pixels to the learned colours; a direct-mapped cache of recent
// colours spares the search for the many repeats of real images.
class NearestColourCache {
 public:
  explicit NearestColourCache(const NeuQuant& quantiser) : quantiser_(quantiser), keys_(kSlots, kTransparent) {}

  uint8_t index_of(uint32_t value) {
    const uint32_t slot = (value * 2654435761u) >> (32 - kSlotBits);
    if (keys_[slot] != value) {
      keys_[slot] = value;
      indices_[slot] = static_cast<uint8_t>(quantiser_.index_of(static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                                                                static_cast<uint8_t>(value >> 16), 255));
    }
    return indices_[slot];
  }

 private:
  static constexpr int kSlotBits = 16;
  static constexpr uint32_t kSlots = 1u << kSlotBits;
  const NeuQuant& quantiser_;
  // Transparent never reaches the cache, so it marks an empty slot.
  std::vector<uint32_t> keys_;
  std::array<uint8_t, kSlots> indices_{};
};

GifPalette quantised_palette(std::span<const uint32_t> pixels) {
  std::vector<uint8_t> opaque;
  opaque.reserve(pixels.size() * 4);
  for (uint32_t value : pixels) {
    if (value == kTransparent) continue;
    const size_t at = opaque.size();
    opaque.resize(at + 4);
    std::memcpy(opaque.data() + at, &value, 4);
  }
  const NeuQuant quantiser(opaque, kMaxTableEntries - 1, kGifSampleFactor);
  opaque = {};

  GifPalette palette;
  for (const auto& colour : quantiser.colours()) palette.rgb.insert(palette.rgb.end(), colour.begin(), colour.begin() + 3);
  palette.transparent = static_cast<uint8_t>(quantiser.colours().size());
  append_rgb(palette.rgb, 0);

  auto cache = std::make_unique<NearestColourCache>(quantiser);
  palette.indices.resize(pixels.size());
  for (size_t i = 0; i < pixels.size(); ++i) {
    palette.indices[i] = pixels[i] == kTransparent ? palette.transparent : cache->index_of(pixels[i]);
  }
  return palette;
}

// The size field of a colour table of `entries` (2 to 256): the table holds
// 2^(field + 1) entries.
int table_size_field(size_t entries) {
  int field = 0;
  while ((size_t{2} << field) < entries) ++field;
  return field;
}

}  // namespace

Result<void> validate_gif(uint32_t width, uint32_t height, std::span<const GifFrame> frames) {
  const bool dimensions_ok = width >= 1 && width <= kMaxGifSide && height >= 1 && height <= kMaxGifSide &&
                             !frames.empty() && frames.size() <= kMaxGifFrames &&
                             uint64_t{width} * height * frames.size() <= kMaxGifPixels;
  if (!dimensions_ok) return fail("Invalid GIF dimensions or frame count");
  const size_t bytes = size_t{width} * height * 4;
  for (const GifFrame& frame : frames) {
    if (frame.rgba.size() != bytes || frame.duration_ms < kMinGifDurationMs || frame.duration_ms > kMaxGifDurationMs) {
      return fail("Invalid GIF frame data");
    }
  }
  return {};
}

uint16_t gif_delay(uint32_t duration_ms) { return static_cast<uint16_t>((uint64_t{duration_ms} + 5) / 10); }

GifPalette gif_palette(std::span<const uint8_t> rgba) {
  const std::vector<uint32_t> pixels = cut_alpha(rgba);
  auto exact = std::make_unique<ExactTable>();
  std::vector<uint8_t> indices;
  if (exact->build(pixels, indices)) return exact_palette(*exact, std::move(indices));
  return quantised_palette(pixels);
}

Result<std::string> encode_gif(uint32_t width, uint32_t height, std::span<const GifFrame> frames) {
  if (auto valid = validate_gif(width, height, frames); !valid) return std::move(valid).failure();
  std::string out;
  out.reserve(1024 + frames.size() * (800 + size_t{width} * height));
  out += "GIF89a";
  put16(out, width);
  put16(out, height);
  out += '\x80';  // global colour table of 2 entries
  out += '\0';    // background colour index
  out += '\0';    // pixel aspect ratio
  out.append(6, '\0');
  out += "\x21\xFF\x0B" "NETSCAPE2.0" "\x03\x01";
  put16(out, 0);  // loop forever
  out += '\0';

  for (const GifFrame& frame : frames) {
    const GifPalette palette = gif_palette(frame.rgba);
    const size_t entries = palette.rgb.size() / 3;
    if (entries == 0) return fail("Missing GIF palette");
    const int field = table_size_field(entries);

    out += "\x21\xF9\x04";
    out += '\x09';  // disposal 2 (restore to background), a transparent index given
    put16(out, gif_delay(frame.duration_ms));
    out += static_cast<char>(palette.transparent);
    out += '\0';

    out += '\x2C';
    put16(out, 0);
    put16(out, 0);
    put16(out, width);
    put16(out, height);
    out += static_cast<char>(0x80 | field);
    out.append(reinterpret_cast<const char*>(palette.rgb.data()), palette.rgb.size());
    out.append(((size_t{2} << field) - entries) * 3, '\0');

    append_gif_image_data(palette.indices, std::max(2, field + 1), out);
  }
  out += '\x3B';
  return out;
}

}  // namespace vintra
