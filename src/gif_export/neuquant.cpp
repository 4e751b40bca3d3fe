#include "gif_export/neuquant.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace vintra {
namespace {

// Colour values inside the network carry this many extra bits of precision.
constexpr int kNetBiasShift = 4;
// Learning runs in this many cycles, shrinking the learning rate and the
// neighbourhood after each.
constexpr int kCycles = 100;

// Frequency and bias, fixed point with 16 fraction bits: the bias keeps
// neurons that rarely win in play, so no colour of the palette goes unused.
constexpr int kIntBiasShift = 16;
constexpr int kIntBias = 1 << kIntBiasShift;
constexpr int kGammaShift = 10;
constexpr int kBetaShift = 10;
constexpr int kBeta = kIntBias >> kBetaShift;
constexpr int kBetaGamma = kIntBias << (kGammaShift - kBetaShift);

// Neighbourhood radius, 6 fraction bits; it starts at an eighth of the
// network and shrinks by 1/30 each cycle.
constexpr int kRadiusBiasShift = 6;
constexpr int kRadiusBias = 1 << kRadiusBiasShift;
constexpr int kRadiusDecrease = 30;

// Learning rate, 10 fraction bits, and its blend with the radius falloff.
constexpr int kAlphaBiasShift = 10;
constexpr int kInitialAlpha = 1 << kAlphaBiasShift;
constexpr int kRadBiasShift = 8;
constexpr int kRadBias = 1 << kRadBiasShift;
constexpr int kAlphaRadBiasShift = kAlphaBiasShift + kRadBiasShift;
constexpr int64_t kAlphaRadBias = int64_t{1} << kAlphaRadBiasShift;

// The sample visits pixels this many apart: the first of these primes that
// does not divide the pixel count, so that the walk reaches every pixel.
constexpr size_t kPrimes[] = {499, 491, 487, 503};

}  // namespace

NeuQuant::NeuQuant(std::span<const uint8_t> rgba, size_t colours, int sample_factor)
    : size_(std::clamp(colours, kMinColours, kMaxColours)),
      network_(size_),
      bias_(size_, 0),
      frequency_(size_, kIntBias / static_cast<int>(size_)),
      radius_power_(size_ >> 3) {
  // Start on the grey diagonal, opaque.
  for (size_t i = 0; i < size_; ++i) {
    const int value = static_cast<int>((i << (kNetBiasShift + 8)) / size_);
    network_[i] = {value, value, value, 255 << kNetBiasShift};
  }
  if (rgba.size() >= 4) learn(rgba, std::clamp(sample_factor, 1, 30));
  colours_.resize(size_);
  for (size_t i = 0; i < size_; ++i) {
    for (int c = 0; c < 4; ++c) {
      const int value = (network_[i][c] + (1 << (kNetBiasShift - 1))) >> kNetBiasShift;
      colours_[i][c] = static_cast<uint8_t>(std::clamp(value, 0, 255));
    }
  }
  build_index();
}

int NeuQuant::contest(int r, int g, int b, int a) {
  // The winner by plain distance gets its frequency raised and its bias
  // lowered; the winner by biased distance is the one that learns.
  int best = std::numeric_limits<int>::max(), best_biased = best;
  int best_index = 0, best_biased_index = 0;
  for (size_t i = 0; i < size_; ++i) {
    const auto& n = network_[i];
    const int distance = std::abs(n[0] - r) + std::abs(n[1] - g) + std::abs(n[2] - b) + std::abs(n[3] - a);
    if (distance < best) {
      best = distance;
      best_index = static_cast<int>(i);
    }
    const int biased = distance - (bias_[i] >> (kIntBiasShift - kNetBiasShift));
    if (biased < best_biased) {
      best_biased = biased;
      best_biased_index = static_cast<int>(i);
    }
    const int beta_frequency = frequency_[i] >> kBetaShift;
    frequency_[i] -= beta_frequency;
    bias_[i] += beta_frequency << kGammaShift;
  }
  frequency_[best_index] += kBeta;
  bias_[best_index] -= kBetaGamma;
  return best_biased_index;
}

void NeuQuant::move_winner(int alpha, int index, const int (&target)[4]) {
  auto& n = network_[index];
  for (int c = 0; c < 4; ++c) n[c] -= (alpha * (n[c] - target[c])) / kInitialAlpha;
}

void NeuQuant::move_neighbours(int radius, int index, const int (&target)[4]) {
  const int low = std::max(index - radius, -1);
  const int high = std::min(index + radius, static_cast<int>(size_));
  int up = index + 1, down = index - 1;
  for (int m = 1; up < high || down > low; ++m) {
    const int64_t strength = radius_power_[m];
    if (up < high) {
      auto& n = network_[up++];
      for (int c = 0; c < 4; ++c) n[c] -= static_cast<int>((strength * (n[c] - target[c])) / kAlphaRadBias);
    }
    if (down > low) {
      auto& n = network_[down--];
      for (int c = 0; c < 4; ++c) n[c] -= static_cast<int>((strength * (n[c] - target[c])) / kAlphaRadBias);
    }
  }
}

void NeuQuant::learn(std::span<const uint8_t> rgba, int sample_factor) {
  const size_t pixels = rgba.size() / 4;
  if (pixels < kMinSampledPixels) sample_factor = 1;
  const int alpha_decrease = 30 + (sample_factor - 1) / 3;
  const size_t samples = pixels / static_cast<size_t>(sample_factor);
  const size_t delta = std::max<size_t>(1, samples / kCycles);
  int alpha = kInitialAlpha;
  int radius = static_cast<int>(size_ >> 3) * kRadiusBias;

  auto set_radius_powers = [&](int rad) {
    for (int i = 0; i < rad; ++i) {
      radius_power_[i] = alpha * (((rad * rad - i * i) * kRadBias) / (rad * rad));
    }
  };
  int rad = radius >> kRadiusBiasShift;
  if (rad <= 1) rad = 0;
  set_radius_powers(rad);

  size_t step = kPrimes[3];
  for (size_t prime : kPrimes) {
    if (pixels % prime != 0) {
      step = prime;
      break;
    }
  }
  step %= pixels;  // fewer pixels than the prime: still a walk over all of them

  size_t position = 0;
  for (size_t i = 0; i < samples;) {
    const uint8_t* p = rgba.data() + position * 4;
    const int target[4] = {p[0] << kNetBiasShift, p[1] << kNetBiasShift, p[2] << kNetBiasShift, p[3] << kNetBiasShift};
    const int winner = contest(target[0], target[1], target[2], target[3]);
    move_winner(alpha, winner, target);
    if (rad > 0) move_neighbours(rad, winner, target);
    position += step == 0 ? 1 : step;
    if (position >= pixels) position -= pixels;
    ++i;
    if (i % delta == 0) {
      alpha -= alpha / alpha_decrease;
      radius -= radius / kRadiusDecrease;
      rad = radius >> kRadiusBiasShift;
      if (rad <= 1) rad = 0;
      set_radius_powers(rad);
    }
  }
}

void NeuQuant::build_index() {
  // Selection sort by green; the index marks, for each green value, the
  // middle of its run, where the outward search starts.
  int previous = 0, start = 0;
  const int last = static_cast<int>(size_) - 1;
  for (int i = 0; i <= last; ++i) {
    int smallest = i;
    for (int j = i + 1; j <= last; ++j) {
      if (colours_[j][1] < colours_[smallest][1]) smallest = j;
    }
    std::swap(colours_[i], colours_[smallest]);
    const int green = colours_[i][1];
    if (green != previous) {
      green_index_[previous] = (start + i) >> 1;
      for (int g = previous + 1; g < green; ++g) green_index_[g] = i;
      previous = green;
      start = i;
    }
  }
  green_index_[previous] = (start + last) >> 1;
  for (int g = previous + 1; g < 256; ++g) green_index_[g] = last;
}

size_t NeuQuant::index_of(uint8_t r, uint8_t g, uint8_t b, uint8_t a) const {
  // Outward from the colours of about this green in both directions; a
  // direction ends once its green difference alone is no better.
  int best_distance = std::numeric_limits<int>::max();
  size_t best = 0;
  int up = green_index_[g], down = up - 1;
  const int count = static_cast<int>(size_);
  auto consider = [&](int i) {
    const Colour& c = colours_[i];
    int e = c[1] - g;
    int distance = e * e;
    if (distance >= best_distance) return false;
    e = c[0] - r;
    distance += e * e;
    if (distance < best_distance) {
      e = c[2] - b;
      distance += e * e;
      if (distance < best_distance) {
        e = c[3] - a;
        distance += e * e;
        if (distance < best_distance) {
          best_distance = distance;
          best = static_cast<size_t>(i);
        }
      }
    }
    return true;
  };
  while (up < count || down >= 0) {
    if (up < count) up = consider(up) ? up + 1 : count;
    if (down >= 0) down = consider(down) ? down - 1 : -1;
  }
  return best;
}

}  // namespace vintra
