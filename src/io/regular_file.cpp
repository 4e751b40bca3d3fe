#include "io/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "lib/large_buffer.h"
#include "lib/system_error.h"

namespace vintra {

FileStamp file_stamp_of(const struct stat& info) {
  constexpr int64_t kNsPerSecond = 1'000'000'000;
  return FileStamp{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino),
                   static_cast<uint64_t>(info.st_size),
                   int64_t{info.st_mtim.tv_sec} * kNsPerSecond + info.st_mtim.tv_nsec,
                   int64_t{info.st_ctim.tv_sec} * kNsPerSecond + info.st_ctim.tv_nsec};
}

Result<FileStamp> RegularFile::stamp() const {
  struct stat info {};
  if (::fstat(fd_.get(), &info) != 0) return fail(system_error_text(errno));
  return file_stamp_of(info);
}

Result<RegularFile> RegularFile::open(const std::filesystem::path& path, FileSizeLimit limit, FinalLink final_link) {
  // A look at the path first keeps devices from being opened at all (opening
  // some of them acts on the device); the open file is checked again below,
  // since the path may have changed in between (a link put there since fails
  // to open when links are not followed).
  const bool follow = final_link == FinalLink::Follow;
  struct stat info {};
  if ((follow ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info)) != 0) return fail(system_error_text(errno));
  if (!S_ISREG(info.st_mode)) return fail(kNotARegularFile);

  const int no_follow = follow ? 0 : O_NOFOLLOW;
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | no_follow));
  if (!fd.is_open()) return fail(system_error_text(errno));
  if (::fstat(fd.get(), &info) != 0) return fail(system_error_text(errno));
  if (!S_ISREG(info.st_mode)) return fail(kNotARegularFile);
  const int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return fail(system_error_text(errno));

  const auto size = static_cast<uint64_t>(info.st_size);
  if (size > limit.max_bytes) return fail(std::string(limit.too_large));
  return RegularFile(std::move(fd), size, limit);
}

Result<size_t> RegularFile::read(char* buffer, size_t length) {
  size_t done = 0;
  while (done < length) {
    const ssize_t n = ::read(fd_.get(), buffer + done, length - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(system_error_text(errno));
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  read_so_far_ += done;
  if (read_so_far_ > limit_.max_bytes) return fail(std::string(limit_.too_large));
  return done;
}

Result<std::string> read_regular_file(const std::filesystem::path& path, FileSizeLimit limit, size_t spare_capacity,
                                      FinalLink final_link) {
  auto file = RegularFile::open(path, limit, final_link);
  if (!file) return std::move(file).failure();
  // One byte past the length tells a file that grew since it was opened.
  const uint64_t most = limit.max_bytes + 1;
  size_t capacity = static_cast<size_t>(std::min(file->size() + 1, most));
  std::string text;
  text.reserve(capacity + spare_capacity);
  prefer_huge_pages(text.data(), text.capacity());
  size_t length = 0;
  for (;;) {
    text.resize(capacity);
    auto n = file->read(text.data() + length, capacity - length);
    if (!n) return std::move(n).failure();
    length += *n;
    if (length < capacity) break;
    capacity = static_cast<size_t>(std::min<uint64_t>(uint64_t{capacity} * 2, most));
  }
  text.resize(length);
  if (text.capacity() - text.size() < spare_capacity) text.reserve(text.size() + spare_capacity);
  return text;
}

}  // namespace vintra
