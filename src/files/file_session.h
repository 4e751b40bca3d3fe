// The process's record of the project file the editor last opened or saved.
// The page holds only the file id; the path and the digest that detects
// outside changes stay here.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "lib/guarded.h"

namespace vintra {

inline constexpr const char* kFileSessionUnavailable = "File session unavailable";

struct RecordedFile {
  uint64_t file_id = 0;
  std::filesystem::path path;
  std::string digest;
};

struct FileSessionRecord {
  std::optional<RecordedFile> current;
  // The last file id handed out; the first file gets 1.
  uint64_t last_file_id = 0;
};

struct FileSession {
  Guarded<FileSessionRecord> record{kFileSessionUnavailable};
};

}  // namespace vintra
