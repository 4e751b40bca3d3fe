// The host's share of one autosave of the largest document: the raw-body
// write command on a 46 MB draft (UTF-8 check, project validation, atomic
// write), and a listing of 20 drafts of that size, which reads every one
// back the first time and spares the unchanged ones afterwards. Beside them,
// the baseline: a plain read of the same files.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "files/project_parser.h"
#include "files/project_text_samples.h"
#include "io/regular_file.h"
#include "recovery/checked_drafts.h"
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

// Twenty drafts of the largest size, written once for all the listings below
// and left to settle, as drafts left by an earlier session have.
const std::filesystem::path& twenty_largest_drafts() {
  static Scratch scratch;
  static const std::filesystem::path folder = [] {
    CommandContext context{nullptr, HostServices{nullptr, nullptr, nullptr, scratch.path()}};
    for (unsigned n = 0; n < kMaxRecoveryRecords; ++n) {
      Request request = write_request(draft_id(n));
      run_write_recovery_bytes(request, context);
    }
    std::this_thread::sleep_for(std::chrono::nanoseconds(kDraftSettleTimeNs) + std::chrono::milliseconds(100));
    return scratch.path() / "recovery";
  }();
  return folder;
}

void list_twenty(benchmark::State& state, const std::filesystem::path& folder, CheckedDrafts& checked) {
  auto candidates = gather_recovery_candidates(folder);
  if (!candidates || !*candidates) {
    state.SkipWithError("no drafts");
    return;
  }
  const RecoveryList list = list_recovery_records(std::move(**candidates), checked);
  if (list.records.size() != kMaxRecoveryRecords) state.SkipWithError("listing failed");
}

// The baseline: each draft read whole into memory, nothing more.
void BM_ReadTwentyLargestDrafts(benchmark::State& state) {
  const std::filesystem::path& folder = twenty_largest_drafts();
  for (auto _ : state) {
    for (unsigned n = 0; n < kMaxRecoveryRecords; ++n) {
      auto text = read_regular_file(folder / (draft_id(n) + ".kadro"), {kMaxProjectBytes, kProjectTooLarge});
      if (!text) state.SkipWithError("read failed");
      benchmark::DoNotOptimize(text);
    }
  }
}
BENCHMARK(BM_ReadTwentyLargestDrafts)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The first listing in a process: every draft is read and checked.
void BM_ListTwentyLargestDraftsFirst(benchmark::State& state) {
  const std::filesystem::path& folder = twenty_largest_drafts();
  for (auto _ : state) {
    CheckedDrafts checked;
    list_twenty(state, folder, checked);
  }
}
BENCHMARK(BM_ListTwentyLargestDraftsFirst)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Every later listing (another window opens, a draft is removed): the drafts
// have not changed since the first.
void BM_ListTwentyLargestDrafts(benchmark::State& state) {
  const std::filesystem::path& folder = twenty_largest_drafts();
  CheckedDrafts checked;
  list_twenty(state, folder, checked);
  for (auto _ : state) list_twenty(state, folder, checked);
}
BENCHMARK(BM_ListTwentyLargestDrafts)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace vintra
