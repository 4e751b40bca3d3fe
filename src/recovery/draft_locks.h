// Which recovery drafts belong to a running editor. Several editors may share
// one recovery folder; a draft that another one is still keeping up to date
// is its work in progress, not something left by a crash, so it is neither
// offered nor removed here.
//
// The owner holds an advisory lock (flock) on a companion file beside each
// draft it writes, `.<draft name>.lock`, from before its first write until it
// removes the draft itself. The system drops the lock when the owner ends in
// any way, a crash included, which is exactly when the draft becomes work to
// recover. Drafts this process writes are its own: they are always listed and
// may always be removed here (one process may hold several windows' drafts).
//
// Locking never stands in the way of writing a draft: a lock that cannot be
// taken only leaves that draft unprotected until the next write tries again.
#pragma once

#include <filesystem>
#include <map>
#include <mutex>

#include "lib/file_descriptor.h"
#include "lib/result.h"

namespace vintra {

class DraftLocks {
 public:
  DraftLocks() = default;
  DraftLocks(const DraftLocks&) = delete;
  DraftLocks& operator=(const DraftLocks&) = delete;

  // Before this process writes the draft at `draft`: takes its lock, or makes
  // sure the lock it took is still the one on disk (someone may have removed
  // the companion file).
  void claim(const std::filesystem::path& draft);

  // Whether another process holds the lock of the draft at `draft`.
  bool held_elsewhere(const std::filesystem::path& draft) const;

  // Removes the draft at `draft` (a missing one is no failure) with its
  // companion file, and gives up this process's lock on it. Fails with the
  // system's "Device or resource busy" text, touching nothing, while another
  // process holds the lock; other failures are the system's text.
  Result<void> remove(const std::filesystem::path& draft);

 private:
  bool owns(const std::filesystem::path& draft) const;

  mutable std::mutex mutex_;
  std::map<std::filesystem::path, FileDescriptor> held_;
};

// The process's own locks, shared by every command.
DraftLocks& draft_locks();

}  // namespace vintra
