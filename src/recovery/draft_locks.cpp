#include "recovery/draft_locks.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

#include "lib/system_error.h"

namespace vintra {
namespace {

std::filesystem::path lock_path_of(const std::filesystem::path& draft) {
  return draft.parent_path() / ("." + draft.filename().string() + ".lock");
}

// Whether the open lock file is still the one at `lock_path`. A lock taken on
// a file that was removed (or replaced) meanwhile protects nothing: others
// look at the file now at the path.
bool still_in_place(int fd, const std::filesystem::path& lock_path) {
  struct stat open_file {}, at_path {};
  if (::fstat(fd, &open_file) != 0 || ::lstat(lock_path.c_str(), &at_path) != 0) return false;
  return open_file.st_dev == at_path.st_dev && open_file.st_ino == at_path.st_ino;
}

struct TakenLock {
  FileDescriptor fd;  // open while the lock is held
  int error = 0;      // otherwise why not: EWOULDBLOCK while someone holds it
};

// Takes the lock at `lock_path` without waiting. `create` makes a missing
// lock file; without it a missing one fails with ENOENT.
TakenLock take_lock(const std::filesystem::path& lock_path, int operation, bool create) {
  FileDescriptor fd(::open(lock_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | (create ? O_CREAT : 0), 0600));
  if (!fd.is_open()) return {FileDescriptor(), errno};
  int taken;
  do taken = ::flock(fd.get(), operation | LOCK_NB);
  while (taken != 0 && errno == EINTR);
  if (taken != 0) return {FileDescriptor(), errno};
  // Someone removed the file since it was opened: its next owner locks a new one.
  if (!still_in_place(fd.get(), lock_path)) return {FileDescriptor(), EWOULDBLOCK};
  return {std::move(fd), 0};
}

Result<void> unlink_draft(const std::filesystem::path& draft) {
  // unlink, not remove: a folder that happens to carry a draft's name is
  // someone else's and stays, with the system's reason as the answer.
  if (::unlink(draft.c_str()) == 0 || errno == ENOENT) return {};
  return fail(system_error_text(errno));
}

}  // namespace

bool DraftLocks::owns(const std::filesystem::path& draft) const {
  const auto found = held_.find(draft);
  return found != held_.end() && still_in_place(found->second.get(), lock_path_of(draft));
}

void DraftLocks::claim(const std::filesystem::path& draft) {
  std::lock_guard guard(mutex_);
  if (owns(draft)) return;
  TakenLock lock = take_lock(lock_path_of(draft), LOCK_EX, true);
  if (lock.fd.is_open()) held_.insert_or_assign(draft, std::move(lock.fd));
}

bool DraftLocks::held_elsewhere(const std::filesystem::path& draft) const {
  {
    std::lock_guard guard(mutex_);
    if (held_.contains(draft)) return false;
  }
  // A shared lock only looks: two processes listing at once do not get in
  // each other's way, and it is let go at once. A lock file that cannot be
  // opened protects nothing.
  return take_lock(lock_path_of(draft), LOCK_SH, false).error == EWOULDBLOCK;
}

Result<void> DraftLocks::remove(const std::filesystem::path& draft) {
  std::lock_guard guard(mutex_);
  const std::filesystem::path lock_path = lock_path_of(draft);
  const bool ours = owns(draft);
  FileDescriptor lock;
  if (ours) {
    lock = std::move(held_[draft]);
  } else {
    TakenLock taken = take_lock(lock_path, LOCK_EX, false);
    if (taken.error == EWOULDBLOCK) return fail(system_error_text(EBUSY));
    lock = std::move(taken.fd);
  }
  held_.erase(draft);
  auto removed = unlink_draft(draft);
  if (!removed) {
    // The draft stays, and so does this process's hold on it.
    if (ours) held_.insert_or_assign(draft, std::move(lock));
    return removed;
  }
  // Removed while the lock is still held, so that anyone who opened the file
  // meanwhile finds it gone rather than free (still_in_place).
  if (lock.is_open()) ::unlink(lock_path.c_str());
  return {};
}

DraftLocks& draft_locks() {
  // Never destroyed: a pool thread may still be writing while the process exits.
  static DraftLocks* locks = new DraftLocks();
  return *locks;
}

}  // namespace vintra
