// Reading the largest pixel argument the page sends: an `rgba` list of
// 16,777,216 and 33,554,432 numbers inside the argument object. Reports the
// peak resident memory of the read against the size of the body.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "lib/args.h"

namespace {

long resident_peak_kib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return 0;
}

// Restarts the kernel's peak-resident counter at the current size.
void reset_resident_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

std::string rgba_body(size_t count) {
  std::string body;
  body.reserve(count * 4 + 64);
  body += R"({"name":"sheet","width":4096,"height":)" + std::to_string(count / 4 / 4096) + R"(,"rgba":[)";
  uint32_t state = 12345;
  for (size_t i = 0; i < count; ++i) {
    state = state * 1664525u + 1013904223u;
    body += std::to_string((state >> 24) & 255u);
    body += ',';
  }
  body.back() = ']';
  body += '}';
  return body;
}

void BM_ReadRgbaArgument(benchmark::State& state) {
  const size_t count = static_cast<size_t>(state.range(0));
  vintra::Request request;
  request.command = "export_atlas";
  request.body = rgba_body(count);
  long peak_kib = 0;
  long before_kib = 0;
  for (auto _ : state) {
    state.PauseTiming();
    reset_resident_peak();
    before_kib = resident_peak_kib();
    state.ResumeTiming();
    {
      vintra::ArgReader args(request, "export_atlas");
      auto rgba = args.bytes("rgba");
      if (!rgba || rgba->size() != count) state.SkipWithError("read failed");
      benchmark::DoNotOptimize(rgba->data());
      state.PauseTiming();
      peak_kib = std::max(peak_kib, resident_peak_kib());
    }
    state.ResumeTiming();
  }
  const double body_mib = static_cast<double>(request.body.size()) / (1 << 20);
  state.counters["body_MiB"] = body_mib;
  state.counters["peak_rss_MiB"] = static_cast<double>(peak_kib) / 1024;
  state.counters["peak_over_body"] = static_cast<double>(peak_kib) / 1024 / body_mib;
  state.counters["rss_before_MiB"] = static_cast<double>(before_kib) / 1024;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * request.body.size()));
}

BENCHMARK(BM_ReadRgbaArgument)->Arg(16'777'216)->Arg(33'554'432)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
