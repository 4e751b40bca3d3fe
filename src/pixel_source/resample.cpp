#include "pixel_source/resample.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vintra {
namespace {

// One target index's share of the source along one axis: `count` source
// indices from `first`, with their weights at `offset` in the weight list.
struct Tap {
  uint32_t first = 0;
  uint32_t count = 0;
  size_t offset = 0;
};

struct AxisFilter {
  std::vector<Tap> taps;
  std::vector<float> weights;
};

// Triangle filter along one axis: target index i samples at p = (i + 0.5) x
// ratio with radius s = max(1, ratio); source index j weighs max(0, 1 - |j +
// 0.5 - p| / s). Only indices inside the image take part, and their weights
// are normalised to sum to 1, so the edges are not pulled towards black or
// towards a repeated edge pixel.
AxisFilter triangle_filter(uint32_t source_size, uint32_t target_size) {
  AxisFilter filter;
  filter.taps.resize(target_size);
  const double ratio = static_cast<double>(source_size) / target_size;
  const double radius = std::max(1.0, ratio);
  std::vector<double> raw;
  for (uint32_t i = 0; i < target_size; ++i) {
    const double p = (i + 0.5) * ratio;
    const int64_t lowest = std::max<int64_t>(0, static_cast<int64_t>(std::floor(p - radius)));
    const int64_t highest = std::min<int64_t>(source_size - 1, static_cast<int64_t>(std::ceil(p + radius)));
    raw.clear();
    double sum = 0;
    int64_t first = -1, last = -1;
    for (int64_t j = lowest; j <= highest; ++j) {
      const double weight = std::max(0.0, 1.0 - std::abs(j + 0.5 - p) / radius);
      if (weight <= 0) {
        if (first < 0) continue;  // leading zeros add nothing
        raw.push_back(0);
        continue;
      }
      if (first < 0) first = j;
      last = j;
      raw.push_back(weight);
      sum += weight;
    }
    Tap& tap = filter.taps[i];
    tap.offset = filter.weights.size();
    if (first < 0) {
      // Cannot happen for p inside the image; one pixel keeps it defined.
      tap.first = static_cast<uint32_t>(std::clamp<int64_t>(static_cast<int64_t>(p), 0, source_size - 1));
      tap.count = 1;
      filter.weights.push_back(1.0f);
      continue;
    }
    tap.first = static_cast<uint32_t>(first);
    tap.count = static_cast<uint32_t>(last - first + 1);
    for (uint32_t k = 0; k < tap.count; ++k) filter.weights.push_back(static_cast<float>(raw[k] / sum));
  }
  return filter;
}

uint8_t to_byte(float value) {
  return static_cast<uint8_t>(std::clamp(std::floor(value + 0.5f), 0.0f, 255.0f));
}

// Colour divided by alpha again, rounded: min(255, (c x 255 + a / 2) / a);
// no alpha leaves no colour.
void unpremultiply(std::vector<uint8_t>& rgba) {
  for (size_t i = 0; i < rgba.size(); i += 4) {
    const unsigned a = rgba[i + 3];
    if (a == 0) {
      std::memset(&rgba[i], 0, 4);
      continue;
    }
    if (a == 255) continue;
    for (size_t c = 0; c < 3; ++c) rgba[i + c] = static_cast<uint8_t>(std::min(255u, (rgba[i + c] * 255u + a / 2) / a));
  }
}

// The most memory the converted rows of one resample may take.
constexpr size_t kRingBytes = size_t{16} << 20;

// One pixel's four channels as floats. GCC and Clang map these vector types
// to SIMD registers whatever the optimisation level, so the filter runs as
// fast in the shipped build as in a benchmark build.
using Channels = float __attribute__((vector_size(16)));
using PixelBytes = uint8_t __attribute__((vector_size(4)));

Channels splat(float value) { return Channels{value, value, value, value}; }

// A pixel's four bytes as floats. The compilers turn the generic conversion
// into four scalar conversions on plain x86-64; SSE2 does it in four steps.
Channels widen(const uint8_t* pixel) {
#if defined(__SSE2__)
  int32_t word;
  std::memcpy(&word, pixel, sizeof word);
  const __m128i zero = _mm_setzero_si128();
  const __m128i lanes = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(word), zero), zero);
  return reinterpret_cast<Channels>(_mm_cvtepi32_ps(lanes));
#else
  PixelBytes bytes;
  std::memcpy(&bytes, pixel, sizeof bytes);
  return __builtin_convertvector(bytes, Channels);
#endif
}

// Source rows premultiplied and turned into floats once each, for the few
// target rows that read them: the vertical taps of successive target rows
// move down the image, so a ring as deep as the longest tap list holds every
// row still needed. For a large reduction that list is long and each row is
// read by one or two target rows only, so the ring is kept within
// kRingBytes and a row that has left it is converted again.

class PremultipliedRows {
 public:
  PremultipliedRows(const PixelSource& source, uint32_t depth)
      : source_(source), depth_(depth), rows_(size_t{depth} * source.width), held_(depth, -1) {}

  const Channels* row(uint32_t index) {
    const uint32_t slot = index % depth_;
    Channels* out = rows_.data() + size_t{slot} * source_.width;
    if (held_[slot] != static_cast<int64_t>(index)) {
      const uint8_t* in = source_.rgba.data() + size_t{index} * source_.width * 4;
      for (uint32_t x = 0; x < source_.width; ++x, in += 4) {
        // Colour scaled by alpha: (c x a + 127) / 255.
        const unsigned a = in[3];
        if (a == 255) {
          out[x] = widen(in);
        } else {
          out[x] = Channels{float((in[0] * a + 127) / 255), float((in[1] * a + 127) / 255),
                            float((in[2] * a + 127) / 255), float(a)};
        }
      }
      held_[slot] = index;
    }
    return out;
  }

 private:
  const PixelSource& source_;
  uint32_t depth_;
  std::vector<Channels> rows_;
  std::vector<int64_t> held_;
};

PixelSource smooth(const PixelSource& source, uint32_t width, uint32_t height) {
  const AxisFilter vertical = triangle_filter(source.height, height);
  const AxisFilter horizontal = triangle_filter(source.width, width);
  uint32_t depth = 1;
  for (const Tap& tap : vertical.taps) depth = std::max(depth, tap.count);
  depth = std::min<uint32_t>(depth, std::max<size_t>(2, kRingBytes / (size_t{source.width} * sizeof(Channels))));
  PremultipliedRows rows(source, depth);

  PixelSource out{width, height, std::vector<uint8_t>(size_t{width} * height * 4)};
  // One target row at a time: the vertical pass gives a full-width row of
  // sums, which the horizontal pass then narrows to the target width.
  std::vector<Channels> column_sums(source.width);
  for (uint32_t y = 0; y < height; ++y) {
    std::fill(column_sums.begin(), column_sums.end(), splat(0));
    const Tap& tap = vertical.taps[y];
    for (uint32_t k = 0; k < tap.count; ++k) {
      const Channels weight = splat(vertical.weights[tap.offset + k]);
      const Channels* row = rows.row(tap.first + k);
      for (uint32_t x = 0; x < source.width; ++x) column_sums[x] += weight * row[x];
    }
    uint8_t* target = out.rgba.data() + size_t{y} * width * 4;
    for (uint32_t x = 0; x < width; ++x) {
      const Tap& across = horizontal.taps[x];
      Channels sum = splat(0);
      for (uint32_t k = 0; k < across.count; ++k) {
        sum += splat(horizontal.weights[across.offset + k]) * column_sums[across.first + k];
      }
      for (int c = 0; c < 4; ++c) target[x * 4 + c] = to_byte(sum[c]);
    }
  }
  unpremultiply(out.rgba);
  return out;
}

PixelSource nearest(const PixelSource& source, uint32_t width, uint32_t height) {
  PixelSource out{width, height, std::vector<uint8_t>(size_t{width} * height * 4)};
  // The source index under target index i's centre, (i + 0.5) x source / target,
  // in whole numbers so that no rounding of a ratio moves a pixel.
  std::vector<uint32_t> columns(width);
  for (uint32_t x = 0; x < width; ++x) columns[x] = static_cast<uint32_t>((uint64_t{2} * x + 1) * source.width / (uint64_t{2} * width));
  for (uint32_t y = 0; y < height; ++y) {
    const uint32_t sy = static_cast<uint32_t>((uint64_t{2} * y + 1) * source.height / (uint64_t{2} * height));
    const uint8_t* row = source.rgba.data() + size_t{sy} * source.width * 4;
    uint8_t* target = out.rgba.data() + size_t{y} * width * 4;
    for (uint32_t x = 0; x < width; ++x) std::memcpy(target + size_t{x} * 4, row + size_t{columns[x]} * 4, 4);
  }
  return out;
}

}  // namespace

Result<PixelSource> resample_pixel_source(const PixelSource& source, uint32_t width, uint32_t height,
                                          std::string_view method) {
  if (width < 1 || width > kMaxResampleSide || height < 1 || height > kMaxResampleSide) return fail(kPixelOptionsInvalid);
  const bool is_nearest = method == "nearest";
  if (!is_nearest && method != "smooth") return fail(kPixelOptionsInvalid);
  if (width == source.width && height == source.height) return source;
  return is_nearest ? nearest(source, width, height) : smooth(source, width, height);
}

Size preview_size(uint32_t width, uint32_t height) {
  const uint32_t longer = std::max(width, height);
  if (longer <= kPreviewSide) return {width, height};
  const double scale = static_cast<double>(kPreviewSide) / longer;
  auto side = [&](uint32_t s) { return std::max<uint32_t>(1, static_cast<uint32_t>(std::lround(s * scale))); };
  return {side(width), side(height)};
}

}  // namespace vintra
