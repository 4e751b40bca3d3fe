// The rules of the project format that follow the strict JSON mapping, run in
// their fixed order over what the mapping kept of a project text.
//
// The mapping (project_parser.cpp) streams the text and records here only what
// these rules look at: the top-level values, the counts of every list, and the
// details of the first items of each list, as many as a valid project can have.
// A longer list fails on its count before any item rule runs, so the items past
// that bound never need to be kept.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vintra {

inline constexpr uint32_t kMaxCanvasSize = 1024;
inline constexpr uint64_t kMaxLayers = 32;
inline constexpr uint64_t kMaxFrames = 128;
inline constexpr uint64_t kMaxTags = 32;
inline constexpr uint64_t kMaxDocumentPixels = 4'194'304;
inline constexpr uint64_t kMaxNameUnits = 256;
inline constexpr uint64_t kMaxIdUnits = 128;
inline constexpr uint64_t kMaxTagNameUnits = 40;
inline constexpr uint64_t kMaxTagFrameIds = 128;

// Text views point into the JSON reader's buffers and live as long as it does.
struct LayerFacts {
  std::string_view id;
  std::string_view name;
  double opacity = 1;
  std::optional<std::string_view> blend_mode;
};

struct FrameFacts {
  std::string_view id;
  uint32_t duration_ms = 0;
  uint64_t cel_count = 0;
  // Lengths of the shortest and the longest cel; all cels have one length
  // when the two agree.
  uint64_t shortest_cel = 0;
  uint64_t longest_cel = 0;
};

struct TagFacts {
  std::string_view id;
  std::string_view name;
  std::optional<std::string_view> direction;
  uint64_t frame_id_count = 0;
  std::vector<std::string_view> frame_ids;  // the first kMaxTagFrameIds of them
};

template <class Item>
struct ListFacts {
  bool present = false;
  uint64_t count = 0;
  std::vector<Item> items;  // the first `keep` items, in order

  // True when the item just counted should be kept.
  bool keeps_next(uint64_t keep) const { return count < keep; }
};

struct ProjectFacts {
  std::string_view format;
  uint32_t version = 0;
  std::string_view name;
  uint32_t width = 0;
  uint32_t height = 0;
  std::optional<uint64_t> pixel_count;  // version-1 pixels: present (non-null) and how many
  ListFacts<LayerFacts> layers;
  ListFacts<FrameFacts> frames;
  ListFacts<TagFacts> tags;
};

// Runs the format's rules in order; the text of the first broken one, or
// nothing when the project is accepted.
std::optional<std::string> check_project_rules(const ProjectFacts& project);

// Length of a UTF-8 text in UTF-16 code units (the text must be valid UTF-8).
uint64_t utf16_length(std::string_view utf8);

// True for the characters with the Unicode White_Space property.
bool is_unicode_white_space(char32_t c);

// A tag name must hold something besides white space and carry none at its ends.
bool is_trimmed_nonblank(std::string_view utf8);

}  // namespace vintra
