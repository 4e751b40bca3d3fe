// The GIF import on the two files it is measured on: four photo-like frames
// of 1024 x 1024 (the whole cell limit), imported end to end through the
// command (file read, decode, composition, project text, its validation and
// the answer), and a GIF of 5,000 small frames, which must be refused soon
// after the 128th frame and with little memory: the counter `extra_kB` is
// the peak resident memory that one refusal adds, measured in a child process.
//
// tools/bench.d/animation-import.sh makes both files with ImageMagick, runs
// this with VINTRA_ANIMATION_BENCH_GIFS naming their folder, and reads the same
// files with ImageMagick for comparison. Without the variable the files are
// written here with giflib.
#include <benchmark/benchmark.h>
#include <gif_lib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "animation_import/animation_import.h"
#include "animation_import/gif_import.h"
#include "files/files_test_support.h"

namespace vintra {
namespace {

using testing_support::read_file;
using testing_support::ScratchFolder;
using testing_support::ScriptedDialogs;
using testing_support::write_file;

int append_to_string(GifFileType* gif, const GifByteType* data, int length) {
  static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
  return length;
}

// A GIF of `count` frames of side x side with a 256-colour table, each pixel's
// index given by `index(frame, x, y)`.
template <class Index>
std::string written_gif(int side, int count, Index index) {
  std::string out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, append_to_string, &error);
  GifColorType colours[256];
  for (int i = 0; i < 256; ++i) {
    colours[i] = {static_cast<GifByteType>(i), static_cast<GifByteType>(255 - i), static_cast<GifByteType>(i * 7)};
  }
  ColorMapObject* map = GifMakeMapObject(256, colours);
  EGifSetGifVersion(gif, true);
  EGifPutScreenDesc(gif, side, side, 8, 0, map);
  std::vector<GifPixelType> row(static_cast<size_t>(side));
  for (int f = 0; f < count; ++f) {
    GraphicsControlBlock control{DISPOSE_DO_NOT, false, 10, NO_TRANSPARENT_COLOR};
    GifByteType extension[4];
    const size_t length = EGifGCBToExtension(&control, extension);
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension);
    EGifPutImageDesc(gif, 0, 0, side, side, false, nullptr);
    for (int y = 0; y < side; ++y) {
      for (int x = 0; x < side; ++x) row[static_cast<size_t>(x)] = index(f, x, y);
      EGifPutLine(gif, row.data(), side);
    }
  }
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return out;
}

std::string bench_gif(const char* name) {
  if (const char* folder = std::getenv("VINTRA_ANIMATION_BENCH_GIFS")) {
    return read_file(std::filesystem::path(folder) / name);
  }
  if (std::string_view(name) == "many-frames.gif") {
    return written_gif(8, 5000, [](int f, int, int) { return static_cast<GifPixelType>(f % 2); });
  }
  // Smooth waves with grain, standing in for a photograph reduced to 256 colours.
  uint32_t noise = 1;
  return written_gif(1024, 4, [&](int f, int x, int y) {
    noise = noise * 1664525u + 1013904223u;
    const double wave = 100 * std::sin(x / 90.0 + f) + 100 * std::cos(y / 70.0 - x / 200.0);
    return static_cast<GifPixelType>((static_cast<int>(wave) + 256 + static_cast<int>(noise >> 29)) & 255);
  });
}

// The peak resident memory, in kB, of a child process that runs `work` once,
// less that of a child that does nothing.
template <class Work>
long extra_peak_kb(Work work) {
  auto child_peak = [](auto body) -> long {
    const pid_t pid = ::fork();
    if (pid == 0) {
      body();
      ::_exit(0);
    }
    int status = 0;
    struct rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    return usage.ru_maxrss;
  };
  const long idle = child_peak([] {});
  return child_peak(work) - idle;
}

void BM_ImportGifCommand4x1024(benchmark::State& state) {
  ScratchFolder folder;
  const auto path = folder / "photo-4x1024.gif";
  write_file(path, bench_gif("photo-4x1024.gif"));
  ScriptedDialogs dialogs;
  CommandContext context{nullptr, HostServices{&dialogs, nullptr, nullptr, {}}};
  size_t answer_bytes = 0;
  for (auto _ : state) {
    dialogs.answers.push_back(path);
    Request request;
    request.window_label = "main";
    request.body = R"({"format":"gif"})";
    const Reply reply = run_import_animation(request, context);
    if (reply.kind != Reply::Kind::Json) state.SkipWithError(reply.data.c_str());
    answer_bytes = reply.data.size();
    benchmark::DoNotOptimize(reply.data.data());
  }
  state.counters["answer_MB"] = static_cast<double>(answer_bytes) / 1e6;
  state.counters["extra_MB"] = static_cast<double>(extra_peak_kb([&] {
                                 dialogs.answers.push_back(path);
                                 Request request;
                                 request.body = R"({"format":"gif"})";
                                 benchmark::DoNotOptimize(run_import_animation(request, context).data.size());
                               })) /
                               1024;
}
BENCHMARK(BM_ImportGifCommand4x1024)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_ImportGifDecodeOnly4x1024(benchmark::State& state) {
  const std::string bytes = bench_gif("photo-4x1024.gif");
  for (auto _ : state) {
    auto result = import_gif(bytes, "photo");
    if (!result) state.SkipWithError(result.error().c_str());
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_ImportGifDecodeOnly4x1024)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_RefuseGif5000Frames(benchmark::State& state) {
  const std::string bytes = bench_gif("many-frames.gif");
  for (auto _ : state) {
    auto result = import_gif(bytes, "many");
    if (result || result.error() != kAnimationImportLimit) state.SkipWithError("the GIF was not refused by its limit");
    benchmark::DoNotOptimize(result);
  }
  state.counters["file_kB"] = static_cast<double>(bytes.size()) / 1024;
  state.counters["extra_kB"] = static_cast<double>(extra_peak_kb([&] { benchmark::DoNotOptimize(import_gif(bytes, "many")); }));
}
BENCHMARK(BM_RefuseGif5000Frames)->Unit(benchmark::kMillisecond)->MinTime(1);

}  // namespace
}  // namespace vintra
