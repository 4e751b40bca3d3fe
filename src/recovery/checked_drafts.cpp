#include "recovery/checked_drafts.h"

#include <time.h>

#include <utility>

#include "recovery/recovery_store.h"

namespace vintra {
namespace {

// A listing reads at most kMaxExaminedDrafts; drafts that were removed since
// leave entries behind, so the record is cleared once it holds many more.
constexpr std::size_t kMaxRemembered = 4 * kMaxExaminedDrafts;

}  // namespace

CheckedDrafts::CheckedDrafts(std::function<int64_t()> now_ns) : now_ns_(std::move(now_ns)) {}

int64_t CheckedDrafts::wall_clock_ns() {
  timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

std::optional<DraftVerdict> CheckedDrafts::verdict_of(const std::filesystem::path& path,
                                                      const FileStamp& stamp) const {
  std::lock_guard guard(mutex_);
  const auto found = entries_.find(path);
  if (found == entries_.end() || found->second.stamp != stamp) return std::nullopt;
  return found->second.verdict;
}

void CheckedDrafts::remember(const std::filesystem::path& path, const FileStamp& stamp, DraftVerdict verdict) {
  // The clock is read after the draft was read. A change made later gets a
  // change time no earlier than now less the file system's granularity, which
  // is later than any settled change time: it always changes the stamp.
  if (stamp.changed_ns > now_ns_() - kDraftSettleTimeNs) return;
  keep(path, stamp, std::move(verdict));
}

void CheckedDrafts::remember_written(const std::filesystem::path& path, const FileStamp& stamp, std::string name) {
  keep(path, stamp, DraftVerdict{std::move(name)});
}

void CheckedDrafts::keep(const std::filesystem::path& path, const FileStamp& stamp, DraftVerdict verdict) {
  std::lock_guard guard(mutex_);
  if (entries_.size() >= kMaxRemembered && !entries_.contains(path)) entries_.clear();
  entries_.insert_or_assign(path, Entry{stamp, std::move(verdict)});
}

void CheckedDrafts::forget(const std::filesystem::path& path) {
  std::lock_guard guard(mutex_);
  entries_.erase(path);
}

CheckedDrafts& checked_drafts() {
  // Never destroyed: a pool thread may still be listing while the process exits.
  static CheckedDrafts* drafts = new CheckedDrafts();
  return *drafts;
}

}  // namespace vintra
