#include "files/file_session.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "io/atomic_write.h"
#include "files/content_digest.h"
#include "io/default_file_name.h"
#include "files/project_parser.h"
#include "io/regular_file.h"
#include "lib/json_writer.h"
#include "lib/services.h"
#include "lib/utf8.h"

namespace vintra {
namespace {

// Outside-change checks stream the file through a buffer of this size.
constexpr size_t kCheckChunk = 65'536;

const std::vector<FileFilter>& project_save_filters() {
  static const std::vector<FileFilter> filters = {{"vintra", {"vintra"}}};
  return filters;
}

constexpr const char* kNotUtf8 = "stream did not contain valid UTF-8";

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

Result<ProjectFileText> read_project_file(const std::filesystem::path& path, size_t spare_front, FinalLink final_link) {
  auto read =
      read_regular_file(path, {kMaxProjectBytes, kProjectTooLarge}, spare_front + kProjectTextPadding, final_link);
  if (!read) return std::move(read).failure();
  std::string& text = *read;
  if (!is_valid_utf8(text)) return fail(kNotUtf8);
  ProjectNameCheck check = validate_project_text_in_place(text);
  if (!check.ok()) return fail(std::move(check.error));
  return ProjectFileText{std::move(text), std::move(*check.name)};
}

CheckedProjectFile check_project_file(const std::filesystem::path& path, FinalLink final_link) {
  // Opened whatever its length, so that the state of a file over the limit is
  // known too; the limit is applied here, before anything is read.
  auto file = RegularFile::open(path, {std::numeric_limits<uint64_t>::max(), kProjectTooLarge}, final_link);
  if (!file) return {std::move(file).failure(), std::nullopt};
  auto before = file->stamp();
  if (!before) return {std::move(before).failure(), std::nullopt};
  if (before->size > kMaxProjectBytes) return {fail(kProjectTooLarge), *before};
  // One byte past the length tells a file that grew since it was opened.
  const size_t capacity = static_cast<size_t>(std::min<uint64_t>(file->size(), kMaxProjectBytes) + 1);
  ProjectTextBuffer text(capacity);
  auto length = file->read(text.data(), capacity);
  if (!length) return {std::move(length).failure(), std::nullopt};
  if (*length == capacity) {
    // Rare enough to take the ordinary way, which follows a growing file.
    auto read = read_project_file(path, 0, final_link);
    if (!read) return {std::move(read).failure(), std::nullopt};
    return {std::move(read->name), std::nullopt};
  }
  text.truncate(*length);
  // What follows judges these bytes alone: it holds for the state the file
  // was opened in only if that state lasted to the end of the read.
  auto after = file->stamp();
  std::optional<FileStamp> stamp;
  if (after && *after == *before) stamp = *before;
  if (!is_valid_utf8(std::string_view(text.data(), text.size()))) return {fail(kNotUtf8), stamp};
  ProjectParse parsed = text.parse();
  if (!parsed.ok()) return {fail(std::move(parsed.error)), stamp};
  return {std::move(parsed.project->name), stamp};
}

bool file_unchanged(const std::filesystem::path& path, uint64_t expected) {
  auto file = RegularFile::open(path, {kMaxProjectBytes, kExternalFileChanged});
  if (!file) return false;
  std::vector<char> buffer(kCheckChunk);
  ContentDigest digest;
  for (;;) {
    auto n = file->read(buffer.data(), buffer.size());
    if (!n) return false;
    if (*n == 0) break;
    digest.update(std::string_view(buffer.data(), *n));
    if (*n < buffer.size()) break;
  }
  return digest.finish() == expected;
}

Result<std::optional<FileSessionInfo>> save_project_to_session(FileSession& session, DialogService& dialogs,
                                                               const std::string& window_label, std::string text,
                                                               std::optional<uint64_t> file_id, bool save_as) {
  ProjectNameCheck check = validate_owned_project_text(text);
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
    auto chosen = dialogs.save_file(window_label, project_save_filters(), default_file_name(*check.name) + ".vintra");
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
