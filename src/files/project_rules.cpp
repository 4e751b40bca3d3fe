#include "files/project_rules.h"

#include <cmath>
#include <unordered_set>

namespace vintra {
namespace {

constexpr std::string_view kBlendModes[] = {"normal", "multiply", "screen", "add"};
constexpr std::string_view kDirections[] = {"forward", "reverse", "pingpong"};

template <std::size_t N>
bool is_one_of(std::string_view value, const std::string_view (&choices)[N]) {
  for (std::string_view choice : choices) {
    if (value == choice) return true;
  }
  return false;
}

bool is_valid_id(std::string_view id) {
  uint64_t units = utf16_length(id);
  return units >= 1 && units <= kMaxIdUnits;
}

bool layer_is_valid(const LayerFacts& layer, uint32_t version,
                    std::unordered_set<std::string_view>& earlier_ids) {
  if (layer.blend_mode && (version != 5 || !is_one_of(*layer.blend_mode, kBlendModes))) return false;
  if (!is_valid_id(layer.id) || !earlier_ids.insert(layer.id).second) return false;
  if (utf16_length(layer.name) > kMaxNameUnits) return false;
  return std::isfinite(layer.opacity) && layer.opacity >= 0 && layer.opacity <= 1;
}

bool frame_is_valid(const FrameFacts& frame, uint64_t layer_count, uint64_t cel_length,
                    std::unordered_set<std::string_view>& earlier_ids) {
  if (!is_valid_id(frame.id) || !earlier_ids.insert(frame.id).second) return false;
  if (frame.duration_ms < 10 || frame.duration_ms > 10000) return false;
  return frame.cel_count == layer_count && frame.shortest_cel == cel_length &&
         frame.longest_cel == cel_length;
}

bool tag_is_valid(const TagFacts& tag, uint32_t version,
                  const std::unordered_set<std::string_view>& frame_ids,
                  std::unordered_set<std::string_view>& earlier_ids,
                  std::unordered_set<std::string_view>& earlier_names) {
  if (tag.direction && (version < 4 || !is_one_of(*tag.direction, kDirections))) return false;
  if (!is_valid_id(tag.id) || !earlier_ids.insert(tag.id).second) return false;
  if (!is_trimmed_nonblank(tag.name) || utf16_length(tag.name) > kMaxTagNameUnits) return false;
  if (!earlier_names.insert(tag.name).second) return false;
  if (tag.frame_id_count < 1 || tag.frame_id_count > kMaxTagFrameIds) return false;
  std::unordered_set<std::string_view> tagged;
  for (std::string_view id : tag.frame_ids) {
    if (!tagged.insert(id).second || !frame_ids.contains(id)) return false;
  }
  return true;
}

// Decodes the code point starting at `p` (valid UTF-8 assumed).
char32_t decode_at(const unsigned char* p, int& length) {
  if (p[0] < 0x80) {
    length = 1;
    return p[0];
  }
  if (p[0] < 0xE0) {
    length = 2;
    return (char32_t(p[0] & 0x1F) << 6) | (p[1] & 0x3F);
  }
  if (p[0] < 0xF0) {
    length = 3;
    return (char32_t(p[0] & 0x0F) << 12) | (char32_t(p[1] & 0x3F) << 6) | (p[2] & 0x3F);
  }
  length = 4;
  return (char32_t(p[0] & 0x07) << 18) | (char32_t(p[1] & 0x3F) << 12) |
         (char32_t(p[2] & 0x3F) << 6) | (p[3] & 0x3F);
}

}  // namespace

uint64_t utf16_length(std::string_view utf8) {
  uint64_t units = 0;
  for (unsigned char byte : utf8) {
    // One unit per leading byte, and a second for the four-byte sequences that
    // encode characters outside the Basic Multilingual Plane.
    units += (byte & 0xC0) != 0x80;
    units += byte >= 0xF0;
  }
  return units;
}

bool is_unicode_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

bool is_trimmed_nonblank(std::string_view utf8) {
  if (utf8.empty()) return false;
  const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
  int length = 0;
  if (is_unicode_white_space(decode_at(bytes, length))) return false;
  std::size_t last = utf8.size() - 1;
  while (last > 0 && (bytes[last] & 0xC0) == 0x80) --last;
  return !is_unicode_white_space(decode_at(bytes + last, length));
}

std::optional<std::string> check_project_rules(const ProjectFacts& p) {
  if (p.format != "kadro" || utf16_length(p.name) > kMaxNameUnits) {
    return "Unsupported project format";
  }
  if (p.width < 1 || p.width > kMaxCanvasSize || p.height < 1 || p.height > kMaxCanvasSize) {
    return "Dimensions must be between 1 and 1024";
  }
  const uint64_t cel_length = uint64_t(p.width) * p.height;
  if (p.version == 1) {
    if (p.layers.present || p.frames.present || p.tags.present || p.pixel_count != cel_length) {
      return "Invalid v1 pixel data";
    }
    return std::nullopt;
  }
  if (p.version < 2 || p.version > 5) return "Unsupported project version";
  if (!p.layers.present) return "Missing layers";
  if (!p.frames.present) return "Missing frames";
  // The counts are checked first so that the cell product cannot overflow.
  if (p.pixel_count || p.layers.count < 1 || p.layers.count > kMaxLayers || p.frames.count < 1 ||
      p.frames.count > kMaxFrames ||
      cel_length * p.layers.count * p.frames.count > kMaxDocumentPixels) {
    return "Invalid project structure";
  }

  std::unordered_set<std::string_view> layer_ids;
  for (const LayerFacts& layer : p.layers.items) {
    if (!layer_is_valid(layer, p.version, layer_ids)) return "Invalid layer";
  }
  std::unordered_set<std::string_view> frame_ids;
  for (const FrameFacts& frame : p.frames.items) {
    if (!frame_is_valid(frame, p.layers.count, cel_length, frame_ids)) return "Invalid frame";
  }
  if (p.tags.present) {
    if (p.version < 3 || p.tags.count > kMaxTags) return "Invalid animation tags";
    std::unordered_set<std::string_view> tag_ids;
    std::unordered_set<std::string_view> tag_names;
    for (const TagFacts& tag : p.tags.items) {
      if (!tag_is_valid(tag, p.version, frame_ids, tag_ids, tag_names)) return "Invalid animation tag";
    }
  }
  return std::nullopt;
}

}  // namespace vintra
