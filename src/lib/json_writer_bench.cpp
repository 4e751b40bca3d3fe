// Writing the largest image answer: an RgbaImage of 16,777,216 bytes (a
// 4096 x 1024 reference image or a 2048 x 2048 clipboard image).
#include <benchmark/benchmark.h>

#include <vector>

#include "lib/json_writer.h"

namespace {

void BM_WriteRgbaImage(benchmark::State& state) {
  std::vector<uint8_t> rgba(static_cast<size_t>(state.range(0)));
  uint32_t seed = 99;
  for (auto& b : rgba) {
    seed = seed * 1664525u + 1013904223u;
    b = static_cast<uint8_t>(seed >> 24);
  }
  size_t written = 0;
  for (auto _ : state) {
    std::string json = vintra::rgba_image_json("sprite", 2048, static_cast<uint32_t>(rgba.size() / 4 / 2048), rgba);
    written = json.size();
    benchmark::DoNotOptimize(json.data());
  }
  state.counters["json_MiB"] = static_cast<double>(written) / (1 << 20);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * rgba.size()));
}

BENCHMARK(BM_WriteRgbaImage)->Arg(16'777'216)->Unit(benchmark::kMillisecond);

}  // namespace
