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
// amount of memory. Both functions are pure: no state, no I/O, safe to run on
// several threads at once.
#pragma once

#include <cstddef>
#include <cstdint>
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

// Reads and checks a project text. Makes one padded copy of the text for the
// JSON reader; texts over the size limit are refused before that.
ProjectParse parse_project(std::string_view text);

// As `parse_project`, but reads `text` where it lies, growing its capacity by
// `kProjectTextPadding` when it has less spare room; the content never changes.
// Callers holding a large text (a request body, a file just read) use this to
// avoid a second copy.
ProjectParse parse_project_in_place(std::string& text);

// Either the accepted project's name or the failure text of `parse_project`.
struct ProjectNameCheck {
  std::optional<std::string> name;
  std::string error;

  bool ok() const { return name.has_value(); }
};

ProjectNameCheck validate_project_text(std::string_view text);
ProjectNameCheck validate_project_text_in_place(std::string& text);

}  // namespace vintra
