// The native share of saving and opening the largest documents: a plain save
// in place (payload check, UTF-8, project check, outside-change check, atomic
// write with its sync to disk) and an open (read, checks, digest, framed
// answer), each through the command task with a scripted dialog. Also the
// digest's throughput, since every save and open reads the whole file once.
#include <benchmark/benchmark.h>

#include "files/content_digest.h"
#include "files/files_test_support.h"
#include "files/project_commands.h"
#include "files/project_text_samples.h"

namespace vintra {
namespace {

using testing_support::ScratchFolder;
using testing_support::ScriptedDialogs;

std::string largest_text(bool many_frames) {
  SampleProject p;
  if (many_frames) {
    p.width = p.height = p.layers = 32;
    p.frames = 128;
  } else {
    p.width = p.height = 1024;
    p.layers = 4;
  }
  return write_sample_project(p);
}

struct Session {
  ScratchFolder folder;
  ScriptedDialogs dialogs;
  AppState state{std::nullopt};
  CommandContext context{&state, HostServices{&dialogs, nullptr, nullptr, {}}};

  Reply save(const std::string& text, const std::string& id, const char* save_as) {
    Request request;
    request.window_label = "main";
    request.raw_body = true;
    request.body = text;
    request.headers = {{"x-kadro-file-id", id}, {"x-kadro-save-as", save_as}};
    return run_save_project_bytes(request, context);
  }
};

void BM_SaveInPlace(benchmark::State& bench) {
  const std::string text = largest_text(bench.range(0) != 0);
  Session session;
  session.dialogs.answers.push_back(session.folder / "big.vintra");
  Reply first = session.save(text, "0", "true");
  std::string id = first.data.substr(10, first.data.find(',') - 10);
  for (auto _ : bench) {
    bench.PauseTiming();
    std::string body = text;  // the request owns its body
    bench.ResumeTiming();
    Reply reply = session.save(body, id, "false");
    if (reply.kind != Reply::Kind::Json) bench.SkipWithError(reply.data.c_str());
    id = reply.data.substr(10, reply.data.find(',') - 10);
  }
  bench.SetBytesProcessed(static_cast<int64_t>(bench.iterations() * text.size()));
}
BENCHMARK(BM_SaveInPlace)->Arg(0)->Arg(1)->ArgName("frames128")->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Open(benchmark::State& bench) {
  const std::string text = largest_text(bench.range(0) != 0);
  Session session;
  testing_support::write_file(session.folder / "big.vintra", text);
  for (auto _ : bench) {
    session.dialogs.answers.push_back(session.folder / "big.vintra");
    Request request;
    Reply reply = run_open_project_bytes(request, session.context);
    if (reply.kind != Reply::Kind::Bytes) bench.SkipWithError(reply.data.c_str());
    benchmark::DoNotOptimize(reply.data.data());
  }
  bench.SetBytesProcessed(static_cast<int64_t>(bench.iterations() * text.size()));
}
BENCHMARK(BM_Open)->Arg(0)->Arg(1)->ArgName("frames128")->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ContentDigest(benchmark::State& bench) {
  const std::string bytes(64 << 20, 'a');
  for (auto _ : bench) benchmark::DoNotOptimize(content_digest(bytes));
  bench.SetBytesProcessed(static_cast<int64_t>(bench.iterations() * bytes.size()));
}
BENCHMARK(BM_ContentDigest)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vintra
