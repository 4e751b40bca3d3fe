// GIF export of the two kinds of animation it is measured on: four
// photo-like 1024x1024 frames (quantised) and 64 frames of 256x256 with at
// most 32 colours (written exactly). The encoder alone, and the whole command
// from the page's JSON arguments to the written file.
//
// tools/bench.d/gif-export.sh makes the frames with ImageMagick, runs this
// with VINTRA_GIF_BENCH_FRAMES naming their folder, and encodes the same
// frames with ImageMagick for comparison. Without the variable the frames
// are made here.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "files/files_test_support.h"
#include "gif_export/gif_encoder.h"
#include "gif_export/gif_export.h"

namespace vintra {
namespace {

struct Animation {
  uint32_t side;
  std::vector<GifFrame> frames;
};

std::vector<uint8_t> read_frame(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Smooth colour waves with fine grain, standing in for a photograph.
std::vector<uint8_t> made_photo(uint32_t side, uint32_t seed) {
  std::vector<uint8_t> rgba(size_t{side} * side * 4);
  uint32_t noise = seed * 2654435761u + 1;
  for (uint32_t y = 0; y < side; ++y) {
    for (uint32_t x = 0; x < side; ++x) {
      noise = noise * 1664525u + 1013904223u;
      const double u = x / double(side), v = y / double(side);
      uint8_t* p = &rgba[(size_t{y} * side + x) * 4];
      p[0] = uint8_t(std::clamp(128 + 100 * std::sin(6 * u + seed) + int(noise >> 28) - 8, 0.0, 255.0));
      p[1] = uint8_t(std::clamp(128 + 100 * std::sin(5 * v + 2 * u) + int((noise >> 24) & 15) - 8, 0.0, 255.0));
      p[2] = uint8_t(std::clamp(128 + 100 * std::cos(7 * (u + v)) + int((noise >> 20) & 15) - 8, 0.0, 255.0));
      p[3] = 255;
    }
  }
  return rgba;
}

// Blocks and stripes in 32 colours, like pixel art.
std::vector<uint8_t> made_few_colours(uint32_t side, uint32_t seed) {
  std::vector<uint8_t> rgba(size_t{side} * side * 4);
  for (uint32_t y = 0; y < side; ++y) {
    for (uint32_t x = 0; x < side; ++x) {
      const uint32_t colour = ((x / 8 + seed) ^ (y / 8)) % 32;
      uint8_t* p = &rgba[(size_t{y} * side + x) * 4];
      p[0] = uint8_t(colour * 8);
      p[1] = uint8_t(255 - colour * 8);
      p[2] = uint8_t(colour * 37);
      p[3] = 255;
    }
  }
  return rgba;
}

Animation animation(const char* kind, uint32_t side, uint32_t count) {
  Animation a{side, {}};
  const char* folder = std::getenv("VINTRA_GIF_BENCH_FRAMES");
  for (uint32_t i = 0; i < count; ++i) {
    std::vector<uint8_t> rgba;
    if (folder != nullptr) {
      rgba = read_frame(std::filesystem::path(folder) / (std::string(kind) + "-" + std::to_string(i) + ".rgba"));
    } else {
      rgba = std::string(kind) == "photo" ? made_photo(side, i) : made_few_colours(side, i);
    }
    a.frames.push_back(GifFrame{std::move(rgba), 100});
  }
  return a;
}

const Animation& photo() {
  static const Animation a = animation("photo", 1024, 4);
  return a;
}

const Animation& few_colours() {
  static const Animation a = animation("few", 256, 64);
  return a;
}

void encode(benchmark::State& state, const Animation& a) {
  size_t bytes = 0;
  for (auto _ : state) {
    auto file = encode_gif(a.side, a.side, a.frames);
    if (!file) {
      state.SkipWithError(file.error().c_str());
      return;
    }
    bytes = file->size();
    if (const char* out = std::getenv("VINTRA_GIF_BENCH_OUT")) {
      std::ofstream(std::filesystem::path(out) / (std::to_string(a.frames.size()) + "-frames.gif"), std::ios::binary)
          << *file;
    }
  }
  state.counters["file_bytes"] = double(bytes);
}

void BM_EncodeGifPhoto4x1024(benchmark::State& state) { encode(state, photo()); }
void BM_EncodeGifFewColours64x256(benchmark::State& state) { encode(state, few_colours()); }

// The page's call as it arrives: JSON arguments with the frames' bytes as
// number lists, read, checked, encoded and written through the atomic writer.
void BM_ExportGifCommandPhoto4x1024(benchmark::State& state) {
  std::string json = R"({"name":"bench","width":1024,"height":1024,"frames":[)";
  for (size_t f = 0; f < photo().frames.size(); ++f) {
    json += f ? ",{\"durationMs\":100,\"rgba\":[" : "{\"durationMs\":100,\"rgba\":[";
    for (size_t i = 0; i < photo().frames[f].rgba.size(); ++i) {
      if (i) json += ',';
      json += std::to_string(photo().frames[f].rgba[i]);
    }
    json += "]}";
  }
  json += "]}";
  testing_support::CommandScene scene;
  for (auto _ : state) {
    state.PauseTiming();
    scene.dialogs.answers.push_back(scene.folder / "bench.gif");
    std::string body = json;
    state.ResumeTiming();
    const Reply reply = scene.call(run_export_gif, std::move(body));
    if (reply.data != "true") state.SkipWithError(reply.data.c_str());
  }
}

BENCHMARK(BM_EncodeGifPhoto4x1024)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_EncodeGifFewColours64x256)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_ExportGifCommandPhoto4x1024)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace
}  // namespace vintra
