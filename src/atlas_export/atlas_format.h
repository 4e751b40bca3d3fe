// The atlas bundle: a stored ZIP (files/stored_zip.h) of exactly two entries,
// "spritesheet.png" (the sheet, 8-bit RGBA) and "spritesheet.json" (one
// `Atlas` record saying where each frame lies in the sheet, its size before
// the integer enlargement, the project frame it shows and its duration),
// schema version 2. The export writes it and the atlas import reads it back
// to the frames at their own size; both sides use these records.
//
// Fields are declared in the order the JSON entry writes them: keys ascending
// by byte value, which is also every record's field order here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lib/result.h"

namespace vintra::atlas {

inline constexpr std::string_view kSheetEntry = "spritesheet.png";
inline constexpr std::string_view kDescriptionEntry = "spritesheet.json";
inline constexpr std::string_view kApp = "Kadro";
inline constexpr std::string_view kPixelFormat = "RGBA8888";
inline constexpr uint32_t kSchemaVersion = 2;

inline constexpr uint32_t kMinScale = 1;
inline constexpr uint32_t kMaxScale = 8;
inline constexpr uint32_t kMaxSheetSide = 65'536;
inline constexpr uint64_t kMaxSheetPixels = 8'388'608;
inline constexpr size_t kMaxWrittenFrames = 254;
// The import restores at most this many cells; the export may write more.
inline constexpr size_t kMaxImportedFrames = 128;
// The import's bound on frames x source width x source height.
inline constexpr uint64_t kMaxImportedSourcePixels = 4'194'304;
inline constexpr uint32_t kMaxSourceSide = 1024;
inline constexpr uint32_t kMaxSourceFrameIndex = 127;
inline constexpr uint32_t kMinDurationMs = 10;
inline constexpr uint32_t kMaxDurationMs = 10'000;

struct Size {
  uint32_t h = 0;
  uint32_t w = 0;
};

// x to the right and y downwards from the sheet's top-left pixel; covers the
// half-open area [x, x + w) x [y, y + h).
struct Rect {
  uint32_t h = 0;
  uint32_t w = 0;
  uint32_t x = 0;
  uint32_t y = 0;
};

struct Frame {
  uint32_t duration = 0;  // milliseconds
  Rect frame;             // in sheet pixels, after scaling
  uint32_t source_frame_index = 0;
  Size source_size;  // the project's size, before scaling
};

struct Meta {
  std::string app{kApp};
  std::string format{kPixelFormat};
  std::string image{kSheetEntry};
  uint32_t scale = 1;
  uint32_t schema_version = kSchemaVersion;
  Size size;
  std::string version;  // the writing editor's version; not interpreted
};

struct Atlas {
  std::vector<Frame> frames;
  Meta meta;
};

// Whether two rectangles share a pixel; rectangles that only touch do not.
// Computed in 64 bits, so edges beyond 2^32 compare as they are.
bool rects_overlap(const Rect& a, const Rect& b);

// The text of the "spritesheet.json" entry: two spaces of indentation per
// level, one member or element per line, "key": value, no line feed after the
// final "}".
std::string write_atlas_json(const Atlas& atlas);

// Reads a "spritesheet.json" entry: one JSON document (white space after it
// allowed) in which every field of every record is required and an unknown
// or repeated key is refused. A record is an object, keys in any order, or
// an array of its field values in the order the format has always listed
// them (`Meta`: app, version, schemaVersion, image, format, size, scale;
// `Frame`: sourceFrameIndex, frame, sourceSize, duration; `Rect`: x, y, w, h;
// `Size`: w, h; `Atlas`: meta, frames). Integers are plain JSON integers from
// 0 to 4,294,967,295. The failure says what was wrong and where.
Result<Atlas> read_atlas_json(std::string_view text);

}  // namespace vintra::atlas
