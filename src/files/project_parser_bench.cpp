// How long the native reader takes over the largest texts a save can send, and
// how long and how much memory it takes to refuse hostile texts of the size
// limit. Peak memory is the process's resident high-water mark during one
// parse, reset just before it (so it includes the input text itself and the
// readers kept warm by earlier runs). Each row has a baseline beside it: a
// copy of the same bytes into a buffer already in use, the floor of any
// reading of them.
#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "files/project_parser.h"
#include "files/project_text_samples.h"

namespace vintra {
namespace {

void reset_peak_rss() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

double peak_rss_mb() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == "VmHWM:") {
      double kb = 0;
      status >> kb;
      return kb / 1024;
    }
    status.ignore(1 << 16, '\n');
  }
  return 0;
}

std::string largest_flat_text() {
  SampleProject p;
  p.width = 1024;
  p.height = 1024;
  p.layers = 4;
  return write_sample_project(p);
}

std::string largest_animation_text() {
  SampleProject p;
  p.width = 32;
  p.height = 32;
  p.layers = 32;
  p.frames = 128;
  p.tag_name = "Run";
  return write_sample_project(p);
}

// Fills to exactly the size limit with `unit`, between `head` and `tail`.
std::string fill_to_limit(const std::string& head, const std::string& unit, const std::string& tail) {
  std::string text = head;
  text.reserve(kMaxProjectBytes + kProjectTextPadding);  // room to be read in place
  while (text.size() + unit.size() + tail.size() <= kMaxProjectBytes) text += unit;
  text.append(kMaxProjectBytes - text.size() - tail.size(), ' ');
  text += tail;
  return text;
}

// Built one at a time, so that the memory figure holds only the text at hand.
std::string hostile_text(int64_t kind) {
  switch (kind) {
    case 0:  // Nesting as deep as the text allows.
      return std::string(kMaxProjectBytes, '[');
    case 1:  // One pixel list of 33 million values, all read before the missing keys are found.
      return fill_to_limit("{\"pixels\":[0", ",0", "]}");
    case 2:  // Two million tiny frames: far over the count limit, each still mapped.
      return fill_to_limit("{\"format\":\"kadro\",\"version\":5,\"name\":\"\",\"width\":1,\"height\":1,"
                           "\"layers\":[[\"L\",\"\",true,false,1]],\"frames\":[[\"F\",100,[[0]]]",
                           ",[\"F\",100,[[0]]]", "]}");
    default:  // A name of 64 MiB of escapes.
      return fill_to_limit("{\"name\":\"", "\\u00e4", "\"}");
  }
}

// The baseline: the same bytes copied into a buffer that is already mapped.
void copy_text_loop(benchmark::State& state, const std::string& text) {
  std::unique_ptr<char[]> target(new char[text.size()]);
  std::memset(target.get(), 0, text.size());
  for (auto _ : state) {
    std::memcpy(target.get(), text.data(), text.size());
    benchmark::DoNotOptimize(target.get());
    benchmark::ClobberMemory();
  }
  state.counters["text_MB"] = double(text.size()) / (1 << 20);
}

void BM_CopyText(benchmark::State& state, std::string (*text_of)()) { copy_text_loop(state, text_of()); }

void BM_CopyHostileText(benchmark::State& state) {
  copy_text_loop(state, hostile_text(state.range(0)));
}

const char* const kHostileNames[] = {"nesting", "pixel_list", "frame_flood", "escaped_name"};

// Texts are built per benchmark, not kept, so that each memory figure holds
// only the text at hand.
void BM_ValidateText(benchmark::State& state, std::string (*text_of)()) {
  const std::string text = text_of();
  for (auto _ : state) {
    ProjectNameCheck checked = validate_project_text(text);
    if (!checked.ok()) state.SkipWithError(checked.error.c_str());
    benchmark::DoNotOptimize(checked);
  }
  reset_peak_rss();
  benchmark::DoNotOptimize(validate_project_text(text));
  state.counters["text_MB"] = double(text.size()) / (1 << 20);
  state.counters["peak_rss_MB"] = peak_rss_mb();
}

// Reading in place spares the padded copy: the caller reserved the room, as a
// request body or a file read for it can.
void BM_ValidateTextInPlace(benchmark::State& state, std::string (*text_of)()) {
  std::string text = text_of();
  text.reserve(text.size() + kProjectTextPadding);
  for (auto _ : state) {
    ProjectNameCheck checked = validate_project_text_in_place(text);
    if (!checked.ok()) state.SkipWithError(checked.error.c_str());
    benchmark::DoNotOptimize(checked);
  }
  reset_peak_rss();
  benchmark::DoNotOptimize(validate_project_text_in_place(text));
  state.counters["text_MB"] = double(text.size()) / (1 << 20);
  state.counters["peak_rss_MB"] = peak_rss_mb();
}

void BM_RefuseHostileText(benchmark::State& state) {
  std::string text = hostile_text(state.range(0));
  state.SetLabel(kHostileNames[state.range(0)]);
  for (auto _ : state) {
    ProjectNameCheck checked = validate_project_text_in_place(text);
    if (checked.ok()) state.SkipWithError("a hostile text was accepted");
    benchmark::DoNotOptimize(checked);
  }
  reset_peak_rss();
  benchmark::DoNotOptimize(validate_project_text_in_place(text));
  state.counters["peak_rss_MB"] = peak_rss_mb();
}

BENCHMARK_CAPTURE(BM_CopyText, flat_1024x1024x4x1, largest_flat_text)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ValidateText, flat_1024x1024x4x1, largest_flat_text)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ValidateTextInPlace, flat_1024x1024x4x1, largest_flat_text)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CopyText, animation_32x32x32x128, largest_animation_text)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ValidateText, animation_32x32x32x128, largest_animation_text)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ValidateTextInPlace, animation_32x32x32x128, largest_animation_text)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyHostileText)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefuseHostileText)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vintra
