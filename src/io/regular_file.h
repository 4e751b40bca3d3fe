// The one way the program opens a file to read it. Only a regular file is
// read: a FIFO, a device or a socket, named by a path from a dialog, the
// command line or a folder listing, would block its reader for good (or do
// worse), so a path is checked before it is opened, opened without blocking,
// checked again on the open file, and only then read.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "lib/file_descriptor.h"
#include "lib/final_link.h"
#include "lib/result.h"

namespace vintra {

inline constexpr const char* kNotARegularFile = "Not a regular file";

// One state of a file as its metadata tells it. A write to the file, a rename
// onto its path or a change of its times changes the change time (ctime), which
// no program can set back; the other fields catch a file replaced by another.
struct FileStamp {
  uint64_t device = 0;
  uint64_t inode = 0;
  uint64_t size = 0;
  int64_t modified_ns = 0;
  int64_t changed_ns = 0;

  bool operator==(const FileStamp&) const = default;
};

FileStamp file_stamp_of(const struct stat& info);

// The most a reader takes from one file, and its failure text for a longer
// one (a fixed text: it is kept as a view).
struct FileSizeLimit {
  uint64_t max_bytes;
  std::string_view too_large;
};

class RegularFile {
 public:
  // Opens `path` for reading. Anything but a regular file (a link too, when
  // not followed) fails with kNotARegularFile before any read, a file longer
  // than the limit with its text; other failures are the system's text.
  static Result<RegularFile> open(const std::filesystem::path& path, FileSizeLimit limit,
                                  FinalLink final_link = FinalLink::Follow);

  // The file's length when it was opened.
  uint64_t size() const { return size_; }

  // The open file's stamp now.
  Result<FileStamp> stamp() const;

  // Fills `buffer` as far as the file goes and answers the count read. A file
  // that has grown past the limit since it was opened fails with the limit's text.
  Result<size_t> read(char* buffer, size_t length);

 private:
  RegularFile(FileDescriptor fd, uint64_t size, FileSizeLimit limit) : fd_(std::move(fd)), size_(size), limit_(limit) {}

  FileDescriptor fd_;
  uint64_t size_;
  FileSizeLimit limit_;
  uint64_t read_so_far_ = 0;
};

// The whole content of the regular file at `path`, within `limit`. The
// string has `spare_capacity` bytes of room beyond the content, for a caller
// that adds a header in front or a reader that looks past the end.
Result<std::string> read_regular_file(const std::filesystem::path& path, FileSizeLimit limit,
                                      size_t spare_capacity = 0, FinalLink final_link = FinalLink::Follow);

}  // namespace vintra
