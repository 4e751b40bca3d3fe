// The native reader of project texts. Every project text that crosses the host
// (saved, drafted, imported, exported or read from disk) goes through it first.
//
// Reading is strict where the page's reader is lenient: keys the format does not
// define, keys given twice, integers written with a fraction or exponent and
// required keys given as null are refused with a JSON error naming its line and
// column. After the mapping come the format's own rules, each with a fixed text.
//
// The reader streams the text and keeps only what the rules need (names, ids,
// counts), never the pixel values, so a hostile 64 MiB text costs a bounded
// amount of memory. The functions keep no state a caller can see and do no
// I/O; they are safe to run on several threads at once. The buffers they read
// with are kept warm between calls (see ProjectTextBuffer).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vintra {

// Largest project text, in UTF-8 bytes.
inline constexpr std::size_t kMaxProjectBytes = 67'108'864;
inline constexpr const char* kProjectTooLarge = "Project exceeds the size limit";

// Spare capacity a caller-owned text needs for `parse_project_in_place` to read
// it without a copy (the JSON reader looks a little past the last byte).
inline constexpr std::size_t kProjectTextPadding = 64;

// What the callers need of an accepted project; the pixels are checked, not kept.
struct ProjectSummary {
  uint32_t version = 0;  // as written in the text, 1..5
  std::string name;
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t layer_count = 0;  // 0 for a version-1 project
  uint32_t frame_count = 0;  // 0 for a version-1 project
  uint32_t tag_count = 0;    // absent and empty tag lists both give 0
};

// Either the accepted project or the failure text (never both).
struct ProjectParse {
  std::optional<ProjectSummary> project;
  std::string error;

  bool ok() const { return project.has_value(); }
};

// Reads and checks a project text. Copies the text into a warm padded buffer
// for the JSON reader; texts over the size limit are refused before that.
ProjectParse parse_project(std::string_view text);

// As `parse_project`, but reads `text` where it lies, growing its capacity by
// `kProjectTextPadding` when it has less spare room; the content never changes.
// Callers holding a large text (a file just read) reserve that room and spare
// the copy; a caller reading the text again with the JSON reader may rely on
// the room being there afterwards.
ProjectParse parse_project_in_place(std::string& text);

// As `parse_project_in_place` when `text` has that room, else as
// `parse_project`: the content never changes and the text is never moved. For
// callers that only need the answer (a request body mostly comes without room).
ProjectParse parse_owned_project(std::string& text);

struct WarmProjectReader;

// A warm padded buffer of `size` bytes, to be filled (a file read straight
// into it, say) and then read as a project text. The buffer and the JSON
// reader's own come from a pool: one reader for each thread reading at the
// moment, kept between calls, freed after kProjectReaderIdleRelease unused.
class ProjectTextBuffer {
 public:
  explicit ProjectTextBuffer(std::size_t size);
  ~ProjectTextBuffer();
  ProjectTextBuffer(const ProjectTextBuffer&) = delete;
  ProjectTextBuffer& operator=(const ProjectTextBuffer&) = delete;

  char* data() { return data_; }
  std::size_t size() const { return size_; }
  // Shortens the text to its first `size` bytes (a file that came up short).
  void truncate(std::size_t size) { size_ = size < size_ ? size : size_; }
  // As `parse_project` of the first `size()` bytes.
  ProjectParse parse();

 private:
  std::unique_ptr<WarmProjectReader> reader_;
  char* data_ = nullptr;
  std::size_t size_ = 0;
};

// How long an unused reader is kept before its memory goes back to the system.
inline constexpr std::chrono::seconds kProjectReaderIdleRelease{10};

// Frees the readers idle since before `now` - kProjectReaderIdleRelease and
// answers how many (a background thread does this on its own; tests call it).
std::size_t release_idle_project_readers(std::chrono::steady_clock::time_point now);

// How many readers are kept warm, unused, at the moment.
std::size_t idle_project_readers();

// Either the accepted project's name or the failure text of `parse_project`.
struct ProjectNameCheck {
  std::optional<std::string> name;
  std::string error;

  bool ok() const { return name.has_value(); }
};

ProjectNameCheck validate_project_text(std::string_view text);
ProjectNameCheck validate_project_text_in_place(std::string& text);
ProjectNameCheck validate_owned_project_text(std::string& text);

}  // namespace vintra
