#include "io/atomic_write.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "lib/file_descriptor.h"
#include "lib/system_error.h"

namespace vintra {
namespace {

constexpr int kMaxAttempts = 0x10000;
// Before this attempt the name generator is reseeded from the system's
// random source: three collisions in a row suggest a predictable sequence.
constexpr int kReseedAttempt = 3;
constexpr int kMaxLinkHops = 40;

std::string quoted(const std::string& path) {
  std::string out = "\"";
  for (const char c : path) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  out += '"';
  return out;
}

std::string join(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

// A per-thread generator for temporary names (splitmix64).
class NameGenerator {
 public:
  void reseed() {
    uint64_t seed = 0;
    if (getrandom(&seed, sizeof seed, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof seed)) {
      seed ^= static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
      seed ^= std::hash<std::thread::id>()(std::this_thread::get_id());
    }
    state_ ^= seed;
    seeded_ = true;
  }

  // ".tmp" and six characters drawn from letters and digits.
  std::string next_name() {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    if (!seeded_) reseed();
    std::string name = ".tmp";
    for (int i = 0; i < 6; ++i) {
      // 62 choices from a 64-bit draw: the bias is far below anything visible.
      name += kAlphabet[next() % 62];
    }
    return name;
  }

 private:
  uint64_t next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }

  uint64_t state_ = 0;
  bool seeded_ = false;
};

thread_local NameGenerator tls_names;

// Deletes the temporary file unless the rename has taken it over.
class TemporaryFile {
 public:
  TemporaryFile(int folder_fd, std::string name, FileDescriptor fd)
      : folder_fd_(folder_fd), name_(std::move(name)), fd_(std::move(fd)) {}
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    if (armed_) ::unlinkat(folder_fd_, name_.c_str(), 0);
  }
  int fd() const { return fd_.get(); }
  const std::string& name() const { return name_; }
  void disarm() { armed_ = false; }

 private:
  int folder_fd_;
  std::string name_;
  FileDescriptor fd_;
  bool armed_ = true;
};

struct SplitPath {
  std::string folder;
  std::string name;
};

// The folder and last component of a path, lexically. Trailing separators
// do not count as a component.
std::optional<SplitPath> split(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  if (path.empty() || path == "/") return std::nullopt;
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return SplitPath{"", path};
  return SplitPath{slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

bool is_name(const std::string& component) { return component != "." && component != ".."; }

// Follows a destination that is a symbolic link to the path it finally
// names, which may not exist yet.
Result<std::string> follow_links(std::string path) {
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char target[PATH_MAX];
    const ssize_t n = ::readlink(path.c_str(), target, sizeof target - 1);
    if (n < 0) return fail(system_error_text(errno));
    std::string next(target, static_cast<size_t>(n));
    if (next.empty() || next[0] != '/') {
      const auto parts = split(path);
      next = join(parts && !parts->folder.empty() ? parts->folder : ".", next);
    }
    path = std::move(next);
  }
  return fail(system_error_text(ELOOP));
}

// Whether the existing file's permission bits refuse the caller writing it.
// Root may write anything, so for root a file nobody may write counts.
bool is_read_only(int folder_fd, const std::string& name, const struct stat& st) {
  if (::geteuid() == 0) return (st.st_mode & 0222) == 0;
  return ::faccessat(folder_fd, name.c_str(), W_OK, AT_EACCESS) != 0 && (errno == EACCES || errno == EPERM);
}

}  // namespace

Result<void> write_file_atomically(const std::filesystem::path& destination, std::string_view content,
                                   FinalLink final_link, std::optional<FileStamp>* written) {
  return write_file_atomically(
      destination, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(content.data()), content.size()),
      final_link, written);
}

Result<void> write_file_atomically(const std::filesystem::path& destination, std::span<const uint8_t> content,
                                   FinalLink final_link, std::optional<FileStamp>* written) {
  auto parts = split(destination.string());
  if (!parts) return fail("Invalid destination");

  // Not following, the rename below replaces a link at the destination.
  if (final_link == FinalLink::Follow && is_name(parts->name)) {
    auto target = follow_links(destination.string());
    if (!target) return std::move(target).failure();
    auto resolved = split(*target);
    if (!resolved) return fail("Invalid destination");
    parts = std::move(resolved);
  }

  // The temporary file is made in the folder's resolved form, so the final
  // rename stays inside one folder whatever links lead there.
  char canonical_buffer[PATH_MAX];
  if (::realpath(parts->folder.c_str(), canonical_buffer) == nullptr) return fail(system_error_text(errno));
  const std::string folder = canonical_buffer;
  const FileDescriptor folder_fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder_fd.get() < 0) return fail(system_error_text(errno));

  std::optional<TemporaryFile> temporary;
  for (int attempt = 0; attempt < kMaxAttempts && !temporary; ++attempt) {
    if (attempt == kReseedAttempt) tls_names.reseed();
    std::string name = tls_names.next_name();
    FileDescriptor fd(::openat(folder_fd.get(), name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (fd.is_open()) {
      temporary.emplace(folder_fd.get(), std::move(name), std::move(fd));
    } else if (errno != EEXIST) {
      return fail(system_error_text(errno) + " at path " + quoted(join(folder, name)));
    }
  }
  if (!temporary) return fail("too many temporary files exist at path " + quoted(folder));
  const std::string temporary_path = join(folder, temporary->name());

  if (!is_name(parts->name)) return fail("Invalid destination filename");
  const std::string& name = parts->name;

  struct stat existing {};
  const bool replaces = ::fstatat(folder_fd.get(), name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
  if (replaces && S_ISREG(existing.st_mode) && ::fchmod(temporary->fd(), existing.st_mode & 0777) != 0) {
    return fail(system_error_text(errno));
  }

  const uint8_t* data = content.data();
  size_t left = content.size();
  while (left > 0) {
    const ssize_t written = ::write(temporary->fd(), data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      return fail(system_error_text(errno) + " at path " + quoted(temporary_path));
    }
    if (written == 0) return fail("failed to write whole buffer at path " + quoted(temporary_path));
    data += written;
    left -= static_cast<size_t>(written);
  }
  if (::fsync(temporary->fd()) != 0) return fail(system_error_text(errno));

  if (replaces && S_ISREG(existing.st_mode) && is_read_only(folder_fd.get(), name, existing)) {
    return fail("failed to persist temporary file: " + system_error_text(EACCES));
  }
  if (::renameat(folder_fd.get(), temporary->name().c_str(), folder_fd.get(), name.c_str()) != 0) {
    return fail("failed to persist temporary file: " + system_error_text(errno));
  }
  temporary->disarm();
  if (written) {
    // The file moved into place is still open here: its stamp is that of the
    // content just written, whatever happens at the path afterwards.
    struct stat in_place {};
    if (::fstat(temporary->fd(), &in_place) == 0) *written = file_stamp_of(in_place);
    else written->reset();
  }
  // Makes the rename itself durable. The file is already in place, so a
  // folder that cannot be flushed (some file systems refuse) is not a
  // failure of the write.
  ::fsync(folder_fd.get());
  return {};
}

}  // namespace vintra
