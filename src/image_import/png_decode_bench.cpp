// Decoding the largest imported PNG (8192 x 512, 4,194,304 pixels) and
// writing its answer: the native part of opening a sheet for import. And a
// small image whose compressed stream goes on for gigabytes after its last
// row, which must cost no more than reading the file.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <vector>

#include "png_export/png_export.h"
#include "image_import/png_decode.h"
#include "image_import/png_test_support.h"
#include "lib/json_writer.h"

namespace {

// A sheet of sprites on transparency: rows of 26 x 40 noisy boxes, as a drawn sheet compresses.
std::string sheet_png() {
  const uint32_t width = 8192, height = 512;
  std::vector<uint8_t> rgba(size_t{width} * height * 4);
  uint32_t seed = 7;
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      if (x % 163 >= 26 || y % 51 >= 40) continue;
      seed = seed * 1664525u + 1013904223u;
      uint8_t* p = &rgba[(size_t{y} * width + x) * 4];
      p[0] = static_cast<uint8_t>(seed >> 24);
      p[1] = static_cast<uint8_t>(seed >> 16);
      p[2] = static_cast<uint8_t>(seed >> 8);
      p[3] = 255;
    }
  }
  return *vintra::encode_png_rgba(width, height, rgba);
}

void BM_DecodeLargestImport(benchmark::State& state) {
  const std::string png = sheet_png();
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(png.data()), png.size());
  for (auto _ : state) {
    vintra::PngMemorySource source(bytes);
    auto image = vintra::decode_png_rgba(source, "sheet");
    benchmark::DoNotOptimize(image->rgba.data());
  }
  state.counters["png_MiB"] = static_cast<double>(png.size()) / (1 << 20);
}

void BM_DecodeAndAnswerLargestImport(benchmark::State& state) {
  const std::string png = sheet_png();
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(png.data()), png.size());
  size_t answer = 0;
  for (auto _ : state) {
    vintra::PngMemorySource source(bytes);
    auto image = vintra::decode_png_rgba(source, "sheet");
    std::string json = vintra::rgba_image_json(image->name, image->width, image->height, image->rgba);
    answer = json.size();
    benchmark::DoNotOptimize(json.data());
  }
  state.counters["answer_MiB"] = static_cast<double>(answer) / (1 << 20);
}

// A small image whose compressed stream goes on after its last row for
// range(0) MiB of zeros, all in one IDAT chunk: none of it is inflated, but the
// chunk is read to its end for its CRC. 65,536 MiB of zeros make a file of
// about 64 MiB, the most an import reads.
std::vector<uint8_t> trailing_data_png(int64_t mib) {
  return vintra::testing_support::shaped_png({.width = 16, .height = 16, .trailing_mib = static_cast<uint32_t>(mib)});
}

void BM_DecodeSmallImageWithTrailingData(benchmark::State& state) {
  const std::vector<uint8_t> png = trailing_data_png(state.range(0));
  for (auto _ : state) {
    vintra::PngMemorySource source(png);
    auto image = vintra::decode_png_rgba(source, "bomb");
    benchmark::DoNotOptimize(image->rgba.data());
  }
  state.counters["png_MiB"] = static_cast<double>(png.size()) / (1 << 20);
}

// Baseline: the CRC-32 of the same file's bytes, about what checking its chunk costs.
void BM_Crc32OfTheSameFile(benchmark::State& state) {
  const std::vector<uint8_t> png = trailing_data_png(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(crc32_z(0, png.data(), png.size()));
  state.counters["png_MiB"] = static_cast<double>(png.size()) / (1 << 20);
}

BENCHMARK(BM_DecodeLargestImport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeAndAnswerLargestImport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeSmallImageWithTrailingData)->Arg(1024)->Arg(65536)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Crc32OfTheSameFile)->Arg(1024)->Arg(65536)->Unit(benchmark::kMillisecond);

}  // namespace
