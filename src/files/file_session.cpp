#include "files/file_session.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <vector>

#include "files/atomic_write.h"
#include "files/content_digest.h"
#include "files/default_file_name.h"
#include "files/project_parser.h"
#include "lib/json_writer.h"
#include "lib/large_buffer.h"
#include "lib/services.h"
#include "files/utf8_text.h"

namespace vintra {
namespace {

// Outside-change checks stream the file through a buffer of this size.
constexpr size_t kCheckChunk = 65'536;

std::string system_text(int error) {
  return std::system_category().message(error) + " (os error " + std::to_string(error) + ")";
}

class FileHandle {
 public:
  explicit FileHandle(const std::filesystem::path& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle() {
    if (fd_ >= 0) ::close(fd_);
  }
  int fd() const { return fd_; }

  // Fills `buffer` as far as the file goes; the count read, or -1 with errno set.
  ssize_t read_fully(char* buffer, size_t size) {
    size_t done = 0;
    while (done < size) {
      const ssize_t n = ::read(fd_, buffer + done, size - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        return -1;
      }
      if (n == 0) break;
      done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(done);
  }

 private:
  int fd_;
};

const std::vector<FileFilter>& project_save_filters() {
  static const std::vector<FileFilter> filters = {{"vintra", {"vintra"}}};
  return filters;
}

// The project check reads a text in place only with a little spare capacity
// behind it. A request body usually has none, and growing a string of tens of
// megabytes in ordinary pages costs more in page faults than the copy itself.
void make_room_to_check(std::string& text) {
  if (text.capacity() - text.size() >= kProjectTextPadding) return;
  std::string roomy;
  roomy.reserve(text.size() + kProjectTextPadding);
  prefer_huge_pages(roomy.data(), roomy.capacity());
  roomy.assign(text);
  text = std::move(roomy);
}

}  // namespace

std::string file_session_info_json(const FileSessionInfo& info) {
  JsonWriter writer;
  writer.begin_object().key("fileId").number(info.file_id).key("fileName").string(info.file_name).end_object();
  return writer.take();
}

std::string file_name_for_page(const std::filesystem::path& path) {
  return to_valid_utf8(path.filename().native());
}

std::string file_stem_for_page(const std::filesystem::path& path, size_t max_units) {
  std::string stem = to_valid_utf8(path.stem().native());
  size_t units = 0;
  for (size_t at = 0; at < stem.size();) {
    const auto lead = static_cast<unsigned char>(stem[at]);
    const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // Characters beyond the Basic Multilingual Plane count two units.
    const size_t width = length == 4 ? 2 : 1;
    if (units + width > max_units) {
      stem.resize(at);
      break;
    }
    units += width;
    at += length;
  }
  return stem;
}

Result<FileSessionInfo> record_file_session(FileSession& session, const std::filesystem::path& path,
                                            std::string_view bytes) {
  // The digest needs no lock; computing it first keeps the lock short.
  const uint64_t digest = content_digest(bytes);
  std::string name = file_name_for_page(path);
  auto held = session.record.lock();
  if (!held) return std::move(held).failure();
  FileSessionRecord& record = **held;
  const uint64_t id = ++record.last_file_id;
  record.current = RecordedFile{id, path, digest};
  return FileSessionInfo{id, std::move(name)};
}

Result<ProjectFileText> read_project_file(const std::filesystem::path& path, size_t spare_front) {
  FileHandle file(path);
  if (file.fd() < 0) return fail(system_text(errno));
  // One byte past the limit tells a file that is too long from one that fits.
  size_t capacity = kMaxProjectBytes + 1;
  struct stat info {};
  if (::fstat(file.fd(), &info) == 0 && S_ISREG(info.st_mode)) {
    capacity = std::min(capacity, static_cast<size_t>(info.st_size) + 1);
  }
  std::string text;
  text.reserve(spare_front + capacity + kProjectTextPadding);
  prefer_huge_pages(text.data(), text.capacity());
  size_t length = 0;
  for (;;) {
    text.resize(capacity);
    const ssize_t n = file.read_fully(text.data() + length, text.size() - length);
    if (n < 0) return fail(system_text(errno));
    length += static_cast<size_t>(n);
    // The file grew since its size was taken: keep reading up to the limit.
    if (length == capacity && capacity <= kMaxProjectBytes) {
      capacity = std::min(capacity * 2, kMaxProjectBytes + 1);
      continue;
    }
    break;
  }
  text.resize(length);
  // A cut-off tail of an over-long file may split a character; its length is
  // the fault to report, not its encoding.
  if (text.size() > kMaxProjectBytes) return fail("Project exceeds the size limit");
  if (!is_valid_utf8(text)) return fail("stream did not contain valid UTF-8");
  ProjectNameCheck check = validate_project_text_in_place(text);
  if (!check.ok()) return fail(std::move(check.error));
  return ProjectFileText{std::move(text), std::move(*check.name)};
}

bool file_unchanged(const std::filesystem::path& path, uint64_t expected) {
  FileHandle file(path);
  if (file.fd() < 0) return false;
  std::vector<char> buffer(kCheckChunk);
  ContentDigest digest;
  uint64_t total = 0;
  for (;;) {
    const ssize_t n = file.read_fully(buffer.data(), buffer.size());
    if (n < 0) return false;
    if (n == 0) break;
    total += static_cast<uint64_t>(n);
    if (total > kMaxProjectBytes) return false;
    digest.update(std::string_view(buffer.data(), static_cast<size_t>(n)));
    if (static_cast<size_t>(n) < buffer.size()) break;
  }
  return digest.finish() == expected;
}

Result<std::optional<FileSessionInfo>> save_project_to_session(FileSession& session, DialogService& dialogs,
                                                               const std::string& window_label, std::string text,
                                                               std::optional<uint64_t> file_id, bool save_as) {
  make_room_to_check(text);
  ProjectNameCheck check = validate_project_text_in_place(text);
  if (!check.ok()) return fail(std::move(check.error));

  std::optional<RecordedFile> target;
  {
    auto held = session.record.lock();
    if (!held) return std::move(held).failure();
    const auto& current = (*held)->current;
    if (current && !save_as && file_id && *file_id == current->file_id) target = current;
  }

  std::filesystem::path destination;
  if (target) {
    if (!file_unchanged(target->path, target->content_hash)) return fail(kExternalFileChanged);
    destination = target->path;
  } else {
    auto chosen = dialogs.save_file(window_label, project_save_filters(), default_file_name(*check.name));
    if (!chosen) return std::optional<FileSessionInfo>();
    destination = std::move(*chosen);
  }

  if (auto written = write_file_atomically(destination, std::string_view(text)); !written) {
    return std::move(written).failure();
  }
  auto info = record_file_session(session, destination, text);
  if (!info) return std::move(info).failure();
  return std::optional<FileSessionInfo>(std::move(*info));
}

}  // namespace vintra
