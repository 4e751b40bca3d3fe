// Opening a large photo as a reference image (read, decode, preview, answer)
// and resampling it to the largest target size, each through its command
// task. The decoder alone on the same file is the baseline: what the open
// costs beyond it is ours.
#include <benchmark/benchmark.h>

#include "files/files_test_support.h"
#include "app_state.h"
#include "pixel_source/decode_pixel_source.h"
#include "pixel_source/pixel_source_commands.h"
#include "pixel_source/pixel_source_test_support.h"

namespace vintra {
namespace {

using testing_support::ScratchFolder;
using testing_support::ScriptedDialogs;

const std::string& photo_4096() {
  static const std::string bytes = pixel_source_testing::encode_jpeg(pixel_source_testing::photo_jpeg(4096, 4096));
  return bytes;
}

struct Session {
  ScratchFolder folder;
  ScriptedDialogs dialogs;
  AppState state{std::nullopt};
  CommandContext context{&state, HostServices{&dialogs, nullptr, nullptr, {}}};

  Session() { testing_support::write_file(folder / "photo.jpg", photo_4096()); }

  Reply open() {
    dialogs.answers.push_back(folder / "photo.jpg");
    Request request;
    request.window_label = "main";
    return run_open_pixel_source(request, context);
  }
};

void BM_DecodeJpegOnly(benchmark::State& bench) {
  const std::string& bytes = photo_4096();
  for (auto _ : bench) {
    auto decoded = decode_pixel_source(bytes);
    if (!decoded) bench.SkipWithError(decoded.error().c_str());
    benchmark::DoNotOptimize(decoded->rgba.data());
  }
  bench.counters["file_MB"] = static_cast<double>(bytes.size()) / 1e6;
}
BENCHMARK(BM_DecodeJpegOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

const std::string& progressive_photo_4096() {
  static const std::string bytes = [] {
    pixel_source_testing::JpegPlan plan = pixel_source_testing::photo_jpeg(4096, 4096);
    plan.progressive = true;
    return pixel_source_testing::encode_jpeg(plan);
  }();
  return bytes;
}

// A progressive photo as written, the baseline, and the same followed by
// 100,000 scans of 33 bytes (3.3 MB), which kept the decoder busy for over two
// minutes before scans were counted and is refused at the scan limit.
void BM_ProgressiveJpegAddedScans(benchmark::State& bench) {
  const std::string& photo = progressive_photo_4096();
  const auto added = static_cast<size_t>(bench.range(0));
  const std::string bytes = pixel_source_testing::with_scans(photo, pixel_source_testing::scan_count(photo) + added);
  for (auto _ : bench) {
    auto decoded = decode_pixel_source(bytes);
    if (decoded.ok() != (added == 0)) bench.SkipWithError("the file was not opened or refused as expected");
    benchmark::DoNotOptimize(decoded);
  }
  bench.counters["file_MB"] = static_cast<double>(bytes.size()) / 1e6;
}
BENCHMARK(BM_ProgressiveJpegAddedScans)->Arg(0)->Arg(100'000)->ArgName("added_scans")->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpenPixelSource4096(benchmark::State& bench) {
  Session session;
  for (auto _ : bench) {
    Reply reply = session.open();
    if (reply.kind != Reply::Kind::Json) bench.SkipWithError(reply.data.c_str());
    benchmark::DoNotOptimize(reply.data.data());
  }
}
BENCHMARK(BM_OpenPixelSource4096)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ResizePixelSource1024(benchmark::State& bench) {
  Session session;
  Reply opened = session.open();
  if (opened.kind != Reply::Kind::Json) {
    bench.SkipWithError(opened.data.c_str());
    return;
  }
  const char* method = bench.range(0) ? "smooth" : "nearest";
  for (auto _ : bench) {
    Request request;
    request.body = std::string(R"({"id":1,"width":1024,"height":1024,"method":")") + method + "\"}";
    Reply reply = run_resize_pixel_source(request, session.context);
    if (reply.kind != Reply::Kind::Json) bench.SkipWithError(reply.data.c_str());
    benchmark::DoNotOptimize(reply.data.data());
  }
}
BENCHMARK(BM_ResizePixelSource1024)->Arg(0)->Arg(1)->ArgName("smooth")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace vintra
