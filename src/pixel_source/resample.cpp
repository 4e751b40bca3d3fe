#include "pixel_source/resample.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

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

bool is_opaque(const PixelSource& source) {
  for (size_t i = 3; i < source.rgba.size(); i += 4) {
    if (source.rgba[i] != 255) return false;
  }
  return true;
}

// Colour scaled by alpha: (c x a + 127) / 255.
std::vector<uint8_t> premultiplied(const PixelSource& source) {
  std::vector<uint8_t> out(source.rgba.size());
  for (size_t i = 0; i < out.size(); i += 4) {
    const unsigned a = source.rgba[i + 3];
    for (size_t c = 0; c < 3; ++c) out[i + c] = static_cast<uint8_t>((source.rgba[i + c] * a + 127) / 255);
    out[i + 3] = static_cast<uint8_t>(a);
  }
  return out;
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

// Adds weight x row to the sum, channel by channel.
void accumulate(float* __restrict sum, const uint8_t* __restrict row, float weight, size_t length) {
  for (size_t k = 0; k < length; ++k) sum[k] += weight * static_cast<float>(row[k]);
}

PixelSource smooth(const PixelSource& source, uint32_t width, uint32_t height) {
  const std::vector<uint8_t> premultiplied_copy = is_opaque(source) ? std::vector<uint8_t>() : premultiplied(source);
  const uint8_t* pixels = premultiplied_copy.empty() ? source.rgba.data() : premultiplied_copy.data();
  const AxisFilter vertical = triangle_filter(source.height, height);
  const AxisFilter horizontal = triangle_filter(source.width, width);
  const size_t row_length = size_t{source.width} * 4;

  PixelSource out{width, height, std::vector<uint8_t>(size_t{width} * height * 4)};
  // One target row at a time: the vertical pass gives a full-width row of
  // sums, which the horizontal pass then narrows to the target width.
  std::vector<float> column_sums(row_length);
  for (uint32_t y = 0; y < height; ++y) {
    std::fill(column_sums.begin(), column_sums.end(), 0.0f);
    const Tap& tap = vertical.taps[y];
    for (uint32_t k = 0; k < tap.count; ++k) {
      accumulate(column_sums.data(), pixels + size_t{tap.first + k} * row_length, vertical.weights[tap.offset + k],
                 row_length);
    }
    uint8_t* target = out.rgba.data() + size_t{y} * width * 4;
    for (uint32_t x = 0; x < width; ++x) {
      const Tap& across = horizontal.taps[x];
      float r = 0, g = 0, b = 0, a = 0;
      const float* sums = column_sums.data() + size_t{across.first} * 4;
      const float* weights = horizontal.weights.data() + across.offset;
      for (uint32_t k = 0; k < across.count; ++k) {
        r += weights[k] * sums[k * 4];
        g += weights[k] * sums[k * 4 + 1];
        b += weights[k] * sums[k * 4 + 2];
        a += weights[k] * sums[k * 4 + 3];
      }
      target[x * 4] = to_byte(r);
      target[x * 4 + 1] = to_byte(g);
      target[x * 4 + 2] = to_byte(b);
      target[x * 4 + 3] = to_byte(a);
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
