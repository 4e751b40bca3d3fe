// The drafts a listing has already read whole, with what it found (a valid
// project of some name, or no project), and those this process wrote itself,
// so that a listing need not read an unchanged draft of tens of megabytes
// again. A broken draft stays in the folder for good (the dialog cannot offer
// it for deletion), so it is remembered as well as a valid one: each state of
// it is read once a process.
//
// A draft counts as unchanged while its stamp (device, inode, size, times)
// is the one it had while it was read. Every write changes the change time,
// which no program can set back, so the stamp misses no change but one made
// within the file system's timestamp granularity of the reading: a draft read
// by a listing is therefore remembered only once its change time has settled,
// kDraftSettleTime in the past. A draft this process wrote needs no such wait:
// its stamp is taken from the very file it wrote, so whatever the clock says,
// that state holds the text it wrote, and a later write of the window's draft
// (always a new file moved into place) is this process's own again. Nothing is
// stored beside the drafts; a process starts empty.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "io/regular_file.h"

namespace vintra {

// Longer than the coarsest timestamps of the file systems a data folder may
// sit on (two seconds on FAT).
inline constexpr int64_t kDraftSettleTimeNs = 3'000'000'000;

// What reading a draft whole found: a valid project of `name`, or, without a
// name, a file that is no project the editor can open.
struct DraftVerdict {
  std::optional<std::string> name;

  bool operator==(const DraftVerdict&) const = default;
};

class CheckedDrafts {
 public:
  // `now_ns`: the wall clock in nanoseconds since 1970, as file times count.
  explicit CheckedDrafts(std::function<int64_t()> now_ns = wall_clock_ns);

  // What was found of the draft at `path` in exactly this state; none when
  // that state was never read (or is no longer remembered).
  std::optional<DraftVerdict> verdict_of(const std::filesystem::path& path, const FileStamp& stamp) const;

  // Remembers what a draft read whole in state `stamp` was found to be,
  // unless its change time has not settled yet.
  void remember(const std::filesystem::path& path, const FileStamp& stamp, DraftVerdict verdict);

  // Remembers a draft this process has just written in state `stamp`, its
  // text a valid project of that name.
  void remember_written(const std::filesystem::path& path, const FileStamp& stamp, std::string name);

  // Forgets the draft at `path` (removed, or found in a state it could not
  // be judged in).
  void forget(const std::filesystem::path& path);

  static int64_t wall_clock_ns();

 private:
  struct Entry {
    FileStamp stamp;
    DraftVerdict verdict;
  };

  void keep(const std::filesystem::path& path, const FileStamp& stamp, DraftVerdict verdict);

  std::function<int64_t()> now_ns_;
  mutable std::mutex mutex_;
  std::map<std::filesystem::path, Entry> entries_;
};

// The process's own record, shared by every listing.
CheckedDrafts& checked_drafts();

}  // namespace vintra
