#include "recovery/recovery_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

#include "io/atomic_write.h"
#include "files/file_session.h"
#include "recovery/checked_drafts.h"
#include "lib/json_writer.h"
#include "lib/system_error.h"
#include "recovery/recovery_id.h"

namespace vintra {
namespace {

constexpr std::string_view kFolderName = "recovery";
constexpr std::string_view kExtension = ".kadro";

// Closes the folder handle on every path out of the listing.
class FolderHandle {
 public:
  explicit FolderHandle(const std::filesystem::path& folder) : dir_(::opendir(folder.c_str())) {}
  FolderHandle(const FolderHandle&) = delete;
  FolderHandle& operator=(const FolderHandle&) = delete;
  ~FolderHandle() {
    if (dir_ != nullptr) ::closedir(dir_);
  }
  DIR* get() const { return dir_; }

 private:
  DIR* dir_;
};

// The id a draft file name carries, judged from the name alone.
std::optional<std::string_view> draft_id_of(std::string_view name) {
  if (name.size() != kRecoveryIdLength + kExtension.size()) return std::nullopt;
  if (name.substr(kRecoveryIdLength) != kExtension) return std::nullopt;
  const std::string_view id = name.substr(0, kRecoveryIdLength);
  if (!is_recovery_id(id)) return std::nullopt;
  return id;
}

// Reads the draft whole as a project file; its name when it is valid.
std::optional<std::string> check_draft(const RecoveryCandidate& candidate, CheckedDrafts& checked) {
  auto read = check_project_file(candidate.path, FinalLink::DoNotFollow);
  DraftVerdict verdict;
  if (read.name) verdict.name = std::move(*read.name);
  // Only the state it was read in is remembered, whatever the listing saw,
  // and only when its bytes decided: a draft that could not be opened or
  // read, or changed meanwhile, is read again next time.
  if (read.stamp) {
    checked.remember(candidate.path, *read.stamp, verdict);
  } else {
    checked.forget(candidate.path);
  }
  return std::move(verdict.name);
}

// Drafts checked at once by a listing. Each check holds a warm reader (the
// draft's text and the JSON reader's index, up to five bytes per byte of the
// draft): four cut the first listing of the largest drafts to a third and
// keep the memory a listing takes bounded on machines of many cores.
constexpr size_t kDraftCheckThreads = 4;

// Calls `job(0..count-1)`, each once, on up to `threads` threads (this one
// among them), and returns when all have returned. The first exception a job
// throws is thrown here, once every thread has stopped.
template <class Job>
void run_side_by_side(size_t count, size_t threads, Job&& job) {
  std::atomic<size_t> next{0};
  std::exception_ptr failure;
  std::mutex failure_mutex;
  auto work = [&] {
    for (size_t n; (n = next.fetch_add(1)) < count;) {
      try {
        job(n);
      } catch (...) {
        std::lock_guard guard(failure_mutex);
        if (!failure) failure = std::current_exception();
        next = count;
      }
    }
  };
  const size_t wanted = std::min(count, threads);
  std::vector<std::thread> helpers;
  helpers.reserve(wanted);
  for (size_t t = 1; t < wanted; ++t) {
    try {
      helpers.emplace_back(work);
    } catch (...) {
      break;  // no thread to spare: fewer do the same work
    }
  }
  work();
  for (std::thread& helper : helpers) helper.join();
  if (failure) std::rethrow_exception(failure);
}

bool newer_first(const RecoveryCandidate& a, const RecoveryCandidate& b) {
  if (a.updated_at != b.updated_at) return a.updated_at > b.updated_at;
  return a.id < b.id;
}

}  // namespace

Result<std::filesystem::path> recovery_directory(const std::filesystem::path& app_data_dir) {
  if (app_data_dir.empty()) return fail(kUnknownDataFolder);
  return app_data_dir / kFolderName;
}

Result<std::filesystem::path> recovery_file_path(const std::filesystem::path& folder, std::string_view id) {
  // The rule admits only hex digits and dashes, so the joined name can hold
  // no separator and no "..": it is checked before any path exists.
  if (!is_recovery_id(id)) return fail(kInvalidRecoveryIdentifier);
  std::string name(id);
  name += kExtension;
  return folder / name;
}

Result<void> store_recovery_draft(const std::filesystem::path& draft, std::string_view text, std::string name,
                                  CheckedDrafts& checked) {
  std::error_code error;
  std::filesystem::create_directories(draft.parent_path(), error);
  if (error) return fail(system_error_text(error.value()));
  std::optional<FileStamp> written;
  auto stored = write_file_atomically(draft, text, FinalLink::DoNotFollow, &written);
  if (!stored) return stored;
  if (written) checked.remember_written(draft, *written, std::move(name));
  return {};
}

Result<void> store_recovery_draft(const std::filesystem::path& draft, std::string_view text, std::string name) {
  return store_recovery_draft(draft, text, std::move(name), checked_drafts());
}

Result<std::string> read_recovery_draft(const std::filesystem::path& draft) {
  struct stat info {};
  if (::lstat(draft.c_str(), &info) != 0) return fail(system_error_text(errno));
  if (!S_ISREG(info.st_mode)) return fail(kInvalidRecoveryFile);
  auto read = read_project_file(draft, 0, FinalLink::DoNotFollow);
  if (!read) return std::move(read).failure();
  return std::move(read->text);
}

Result<void> delete_recovery_draft(const std::filesystem::path& draft) {
  // unlink, not remove: a folder that happens to carry a draft's name is
  // someone else's and stays, with the system's reason as the answer.
  if (::unlink(draft.c_str()) != 0 && errno != ENOENT) return fail(system_error_text(errno));
  checked_drafts().forget(draft);
  return {};
}

uint64_t updated_at_millis(int64_t seconds, int64_t nanoseconds) {
  if (seconds < 0) return 0;
  return static_cast<uint64_t>(seconds) * 1000 + static_cast<uint64_t>(nanoseconds) / 1'000'000;
}

Result<std::optional<std::vector<RecoveryCandidate>>> gather_recovery_candidates(const std::filesystem::path& folder) {
  // Nothing there to examine (missing, a dangling link or a loop, a parent
  // that is no folder) holds no drafts. Something that is there but cannot
  // be listed is reported: an empty answer would hide what it may hold.
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0) return std::optional<std::vector<RecoveryCandidate>>();
  FolderHandle handle(folder);
  if (handle.get() == nullptr) return fail(system_error_text(errno));
  const int folder_fd = ::dirfd(handle.get());

  std::vector<RecoveryCandidate> candidates;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(handle.get());
    if (entry == nullptr) {
      // The end of the listing, or a folder that stopped answering halfway:
      // a part-listing would hide drafts, so the latter is reported.
      if (errno != 0) return fail(system_error_text(errno));
      break;
    }
    const std::string_view name(entry->d_name);
    const auto id = draft_id_of(name);
    if (!id) continue;
    struct stat entry_info {};
    // An entry gone or unreadable since the listing is simply not a draft.
    if (::fstatat(folder_fd, entry->d_name, &entry_info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(entry_info.st_mode)) continue;
    candidates.push_back(RecoveryCandidate{std::string(*id),
                                          updated_at_millis(entry_info.st_mtim.tv_sec, entry_info.st_mtim.tv_nsec),
                                          folder / name, file_stamp_of(entry_info)});
  }
  return std::optional<std::vector<RecoveryCandidate>>(std::move(candidates));
}

RecoveryList list_recovery_records(std::vector<RecoveryCandidate> candidates, CheckedDrafts& checked) {
  // Only the newest kMaxExaminedDrafts can ever be read: order just those.
  const size_t examinable = std::min(candidates.size(), kMaxExaminedDrafts);
  std::partial_sort(candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t>(examinable),
                    candidates.end(), newer_first);
  RecoveryList list;
  size_t examined = 0;
  // Drafts are examined newest first until enough are readable. While n more
  // records are wanted, the next n drafts are examined whatever they hold, so
  // they are checked side by side and taken in order: exactly the drafts, and
  // the answer, of one draft at a time.
  std::vector<std::optional<std::string>> names;
  while (examined < examinable && list.records.size() < kMaxRecoveryRecords) {
    const size_t wave = std::min(kMaxRecoveryRecords - list.records.size(), examinable - examined);
    names.assign(wave, std::nullopt);
    std::vector<size_t> unknown;
    for (size_t n = 0; n < wave; ++n) {
      const RecoveryCandidate& candidate = candidates[examined + n];
      std::optional<DraftVerdict> known;
      if (candidate.stamp) known = checked.verdict_of(candidate.path, *candidate.stamp);
      if (known) {
        names[n] = std::move(known->name);
      } else {
        unknown.push_back(n);
      }
    }
    run_side_by_side(unknown.size(), kDraftCheckThreads, [&](size_t u) {
      names[unknown[u]] = check_draft(candidates[examined + unknown[u]], checked);
    });
    for (size_t n = 0; n < wave; ++n) {
      RecoveryCandidate& candidate = candidates[examined + n];
      if (!names[n]) {
        ++list.unreadable;
        continue;
      }
      list.records.push_back(RecoveryRecord{std::move(candidate.id), std::move(*names[n]), candidate.updated_at});
    }
    examined += wave;
  }
  list.truncated = examined < candidates.size();
  return list;
}

RecoveryList list_recovery_records(std::vector<RecoveryCandidate> candidates) {
  return list_recovery_records(std::move(candidates), checked_drafts());
}

Result<RecoveryList> list_recovery_folder(const std::filesystem::path& folder) {
  auto candidates = gather_recovery_candidates(folder);
  if (!candidates) return std::move(candidates).failure();
  if (!*candidates) return RecoveryList{};
  return list_recovery_records(std::move(**candidates));
}

std::string recovery_list_json(const RecoveryList& list) {
  JsonWriter writer;
  writer.begin_object().key("records").begin_array();
  for (const RecoveryRecord& record : list.records) {
    writer.begin_object()
        .key("id")
        .string(record.id)
        .key("name")
        .string(record.name)
        .key("updatedAt")
        .number(record.updated_at)
        .end_object();
  }
  writer.end_array().key("unreadable").number(list.unreadable).key("truncated").boolean(list.truncated).end_object();
  return writer.take();
}

}  // namespace vintra
