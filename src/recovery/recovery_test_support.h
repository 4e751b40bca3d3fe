// Scratch folders and recovery folders laid out by an outside script, for the
// tests of the recovery store and its commands.
#pragma once

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace vintra::recovery_testing {

class Scratch {
 public:
  Scratch() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vintra-recovery-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  ~Scratch() {
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A distinct valid id per number.
inline std::string draft_id(unsigned n) {
  char id[40];
  std::snprintf(id, sizeof id, "%08x-0000-4000-8000-%012x", n, n);
  return id;
}

// Runs tests/fixtures/recovery/make_drafts.py on `folder` with the plan
// `lines` (see the script for the entry kinds); true when it succeeded.
inline bool lay_out(const std::filesystem::path& folder, const std::vector<std::string>& lines) {
  const std::string script = std::string(VINTRA_SOURCE_DIR) + "/tests/fixtures/recovery/make_drafts.py";
  // The system's interpreter: a version manager's shim costs seconds a call.
  const char* python = ::access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
  const std::string command = std::string(python) + " '" + script + "' '" + folder.string() + "'";
  FILE* pipe = ::popen(command.c_str(), "w");
  if (pipe == nullptr) return false;
  for (const std::string& line : lines) {
    std::fputs(line.c_str(), pipe);
    std::fputc('\n', pipe);
  }
  return ::pclose(pipe) == 0;
}

inline std::string draft_line(const std::string& id, long long mtime_ms, const std::string& name) {
  return "draft\t" + id + ".kadro\t" + std::to_string(mtime_ms) + "\t" + name;
}

inline std::string broken_line(const std::string& id, long long mtime_ms) {
  return "broken\t" + id + ".kadro\t" + std::to_string(mtime_ms);
}

}  // namespace vintra::recovery_testing
