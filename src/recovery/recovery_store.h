// The crash-recovery drafts on disk: one project text per editor window, kept
// as `recovery/<id>.kadro` in the application's data folder.
//
// The store never decides when a draft is written or removed (the page does);
// it checks ids before building any path, writes only through the atomic
// writer, and when listing reads each draft back, so that what it offers is a
// project the editor can open. The folder is the only state the answers
// depend on (the record of drafts already read or written, checked_drafts.h,
// only spares reading them again): every function here is safe to run on
// several threads at once.
//
// A draft's name is the program's own, so a link carrying one was planted,
// not chosen: drafts are written, read and removed without following it. A
// write replaces the link (the window's draft is kept all the same, and what
// the link names is untouched), a read refuses it, a removal removes the link
// alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io/regular_file.h"
#include "lib/result.h"

namespace vintra {

class CheckedDrafts;

inline constexpr const char* kInvalidRecoveryIdentifier = "Invalid recovery identifier";
inline constexpr const char* kInvalidRecoveryFile = "Invalid recovery file";
// The host's text when it cannot tell where the application's data folder is.
inline constexpr const char* kUnknownDataFolder = "unknown path";

// A listing answers at most this many records...
inline constexpr std::size_t kMaxRecoveryRecords = 20;
// ...and reads at most this many drafts to find them, however many there are.
inline constexpr std::size_t kMaxExaminedDrafts = 200;

// The recovery folder inside `app_data_dir` (not created); fails when the
// data folder is unknown (empty).
Result<std::filesystem::path> recovery_directory(const std::filesystem::path& app_data_dir);

// `folder/<id>.kadro`, once `id` has passed the id rule.
Result<std::filesystem::path> recovery_file_path(const std::filesystem::path& folder, std::string_view id);

// Creates the draft's folder with any missing parents, then replaces the
// draft whole. The text must already have passed the project check, which
// named the project `name`: `checked` learns the draft as written, so that
// listings do not read it back.
Result<void> store_recovery_draft(const std::filesystem::path& draft, std::string_view text, std::string name,
                                  CheckedDrafts& checked);
Result<void> store_recovery_draft(const std::filesystem::path& draft, std::string_view text, std::string name);

// The draft's project text. The draft must be a regular file (a folder or a
// link carrying a draft's name is refused) holding a valid project.
Result<std::string> read_recovery_draft(const std::filesystem::path& draft);

// Removes the draft, whichever window it belongs to. A draft that is already
// gone is no failure; a folder carrying a draft's name is never removed.
Result<void> delete_recovery_draft(const std::filesystem::path& draft);

struct RecoveryCandidate {
  std::string id;
  uint64_t updated_at = 0;
  std::filesystem::path path;
  // The draft's state when the folder was listed; none: always read.
  std::optional<FileStamp> stamp;
};

struct RecoveryRecord {
  std::string id;
  std::string name;
  uint64_t updated_at = 0;
};

struct RecoveryList {
  std::vector<RecoveryRecord> records;
  uint64_t unreadable = 0;
  bool truncated = false;
};

// Milliseconds since 1970 (truncated) of a last-write time; 0 before 1970.
uint64_t updated_at_millis(int64_t seconds, int64_t nanoseconds);

// The drafts in `folder`, from the listing alone: regular files named by a
// valid id and the exact extension ".kadro", those of windows still open
// included. None when the folder cannot be examined (it does not exist, a
// link leads nowhere or in a loop, a parent is not a folder); a folder that is
// there but cannot be listed is reported, since an empty answer would tell
// the user there is nothing to recover.
Result<std::optional<std::vector<RecoveryCandidate>>> gather_recovery_candidates(const std::filesystem::path& folder);

// Newest first (equal times by id, byte order), reading at most
// kMaxExaminedDrafts and stopping at kMaxRecoveryRecords readable ones. A
// draft `checked` remembers in the state its candidate was found in counts as
// it was found then, valid or not, without being read again: a broken one is
// still counted as unreadable at every listing.
RecoveryList list_recovery_records(std::vector<RecoveryCandidate> candidates, CheckedDrafts& checked);
RecoveryList list_recovery_records(std::vector<RecoveryCandidate> candidates);

// The whole listing of a recovery folder.
Result<RecoveryList> list_recovery_folder(const std::filesystem::path& folder);

// {"records":[{"id","name","updatedAt"}…],"unreadable":n,"truncated":b}
std::string recovery_list_json(const RecoveryList& list);

}  // namespace vintra
