// The process's record of the project file the editor last opened or saved.
// The page holds only the file id; the path and the digest that detects
// outside changes stay here.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "io/regular_file.h"
#include "lib/guarded.h"
#include "lib/result.h"

namespace vintra {

class DialogService;

inline constexpr const char* kFileSessionUnavailable = "File session unavailable";
inline constexpr const char* kExternalFileChanged = "EXTERNAL_FILE_CHANGED";

struct RecordedFile {
  uint64_t file_id = 0;
  std::filesystem::path path;
  // Digest of the bytes last read from or written to `path`.
  uint64_t content_hash = 0;
};

struct FileSessionRecord {
  std::optional<RecordedFile> current;
  // The last file id handed out; the first file gets 1. Never reset, so an id
  // is never reused within a process.
  uint64_t last_file_id = 0;
};

struct FileSession {
  Guarded<FileSessionRecord> record{kFileSessionUnavailable};
};

// What the page learns of a recorded file.
struct FileSessionInfo {
  uint64_t file_id = 0;
  std::string file_name;
};

// {"fileId":…,"fileName":"…"}, compact.
std::string file_session_info_json(const FileSessionInfo& info);

// The last component of `path` as text (bytes that are not UTF-8 become
// U+FFFD); "" when the path has none.
std::string file_name_for_page(const std::filesystem::path& path);

// The last component of `path` without its last extension, as text in the
// same way, cut to its first `max_units` UTF-16 code units (a character is
// never split: one that would pass the count is dropped).
std::string file_stem_for_page(const std::filesystem::path& path, size_t max_units);

// Makes `path` the current file under a new id, with the digest of `bytes`.
Result<FileSessionInfo> record_file_session(FileSession& session, const std::filesystem::path& path,
                                            std::string_view bytes);

struct ProjectFileText {
  std::string text;
  std::string name;
};

// Reads a project text from disk: at most 64 MiB, UTF-8, a valid project.
// `spare_front` bytes of extra capacity let a caller put a header in front
// of the text without another allocation.
Result<ProjectFileText> read_project_file(const std::filesystem::path& path, size_t spare_front = 0,
                                          FinalLink final_link = FinalLink::Follow);

struct CheckedProjectFile {
  // The project's name, or the failure `read_project_file` answers.
  Result<std::string> name;
  // The state of the file the answer holds for, when the answer was read from
  // the file's own bytes (a project, a text that is none, or a length over
  // the limit) and the file did not change meanwhile; none otherwise (it
  // could not be opened or read, or it changed while it was read).
  std::optional<FileStamp> stamp;
};

// Checks the file at `path` exactly as `read_project_file` does, with the same
// failures, but keeps only the project's name: the text is read into a warm
// buffer and dropped.
CheckedProjectFile check_project_file(const std::filesystem::path& path, FinalLink final_link = FinalLink::Follow);

// Whether the file at `path` still holds bytes of digest `expected`; reads in
// small pieces and gives up past 64 MiB.
bool file_unchanged(const std::filesystem::path& path, uint64_t expected);

// Writes a project text to the current file (a plain save with the current
// id) or to a file the user chooses. Nothing when the user cancels the
// dialog; the record of the written file otherwise.
Result<std::optional<FileSessionInfo>> save_project_to_session(FileSession& session, DialogService& dialogs,
                                                               const std::string& window_label, std::string text,
                                                               std::optional<uint64_t> file_id, bool save_as);

}  // namespace vintra
