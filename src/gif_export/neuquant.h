// NeuQuant, Anthony Dekker's colour quantiser (1994): a one-dimensional
// Kohonen network of colours learns from a sample of the image, then each
// pixel maps to its nearest learned colour. Here on four channels (R, G, B,
// A), in the original's fixed-point arithmetic.
//
// It gives good palettes for photographs and gradients at a fraction of the
// time of a full clustering, and the sampling factor trades time for quality:
// 1 learns from every pixel, 10 (what GIF export uses) from every tenth.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vintra {

class NeuQuant {
 public:
  using Colour = std::array<uint8_t, 4>;  // R, G, B, A

  static constexpr size_t kMinColours = 4;
  static constexpr size_t kMaxColours = 256;
  // Below this many pixels every pixel is learned from, whatever the factor.
  static constexpr size_t kMinSampledPixels = 503;

  // Learns `colours` (4..256) colours from `rgba` (4 bytes a pixel, at least
  // one pixel) visiting about one pixel in `sample_factor` (1..30).
  NeuQuant(std::span<const uint8_t> rgba, size_t colours, int sample_factor);

  // The learned colours, ordered by green (the order the search relies on).
  const std::vector<Colour>& colours() const { return colours_; }

  // The index of the learned colour nearest to the given one (squared
  // distance over the four channels).
  size_t index_of(uint8_t r, uint8_t g, uint8_t b, uint8_t a) const;

 private:
  void learn(std::span<const uint8_t> rgba, int sample_factor);
  int contest(int r, int g, int b, int a);
  void move_winner(int alpha, int index, const int (&target)[4]);
  void move_neighbours(int radius, int index, const int (&target)[4]);
  void build_index();

  size_t size_;
  std::vector<std::array<int, 4>> network_;
  std::vector<int> bias_;
  std::vector<int> frequency_;
  std::vector<int> radius_power_;
  std::vector<Colour> colours_;
  // For each green value, where the search through the sorted colours starts.
  std::array<int, 256> green_index_{};
};

}  // namespace vintra
