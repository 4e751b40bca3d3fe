// The host's share of one autosave of the largest document: the raw-body
// write command on a 46 MB draft (UTF-8 check, project validation, atomic
// write), and a listing of 20 drafts of that size, which reads every one back.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "files/project_text_samples.h"
#include "recovery/recovery_commands.h"
#include "recovery/recovery_store.h"
#include "recovery/recovery_test_support.h"

namespace vintra {
namespace {

using recovery_testing::draft_id;
using recovery_testing::Scratch;

const std::string& largest_draft() {
  static const std::string text = [] {
    SampleProject p;
    p.width = 1024;
    p.height = 1024;
    p.layers = 4;
    return write_sample_project(p);
  }();
  return text;
}

Request write_request(const std::string& id) {
  Request request;
  request.command = "write_recovery_bytes";
  request.raw_body = true;
  request.body = largest_draft();
  request.headers = {{"x-kadro-recovery-id", id}};
  return request;
}

void BM_WriteLargestDraft(benchmark::State& state) {
  Scratch scratch;
  CommandContext context{nullptr, HostServices{nullptr, nullptr, nullptr, scratch.path()}};
  for (auto _ : state) {
    state.PauseTiming();
    Request request = write_request(draft_id(1));
    state.ResumeTiming();
    const Reply reply = run_write_recovery_bytes(request, context);
    if (reply.data != "null") state.SkipWithError(reply.data.c_str());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * largest_draft().size()));
}
BENCHMARK(BM_WriteLargestDraft)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ListTwentyLargestDrafts(benchmark::State& state) {
  Scratch scratch;
  CommandContext context{nullptr, HostServices{nullptr, nullptr, nullptr, scratch.path()}};
  for (unsigned n = 0; n < kMaxRecoveryRecords; ++n) {
    Request request = write_request(draft_id(n));
    run_write_recovery_bytes(request, context);
  }
  for (auto _ : state) {
    auto list = list_recovery_folder(scratch.path() / "recovery");
    if (!list || list->records.size() != kMaxRecoveryRecords) state.SkipWithError("listing failed");
  }
}
BENCHMARK(BM_ListTwentyLargestDrafts)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
}  // namespace vintra
