// The exchange project (".piskel", modelVersion 2): a JSON text whose layers
// are themselves JSON texts, each holding its frames as PNG data URLs in
// chunks. The export writes it from a document; the exchange import reads it
// with these same records.
//
// As written: compact UTF-8 JSON, keys of every object in ascending byte
// order, integers as plain digits, `fps` and `opacity` in the shortest text
// that reads back to the same double with ".0" on whole values.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "compat_export/compat_document.h"
#include "lib/result.h"

namespace vintra::piskel {

inline constexpr uint32_t kModelVersion = 2;
inline constexpr double kDefaultFps = 12.0;
inline constexpr std::string_view kPngDataUrlPrefix = "data:image/png;base64,";
inline constexpr size_t kMaxFileBytes = 67'108'864;

// Frames placed in one PNG: a list of columns, each a list of frame indices.
struct Chunk {
  std::vector<std::vector<uint64_t>> layout;
  std::string base64_png;  // "data:image/png;base64,..."
};

struct PiskelLayer {
  std::string name;
  uint64_t frame_count = 0;
  double opacity = 1.0;
  std::optional<std::vector<Chunk>> chunks;
  std::optional<std::string> base64_png;  // every frame in one PNG (older files)
};

struct Piskel {
  std::string name;
  uint32_t width = 0;
  uint32_t height = 0;
  double fps = kDefaultFps;
  std::vector<std::string> layers;  // each the JSON text of one PiskelLayer
  std::string description;
  std::vector<std::string> hidden_frames;  // each the JSON text of one value
};

struct PiskelFile {
  uint32_t model_version = kModelVersion;
  Piskel piskel;
};

// Reading, for the exchange import. Every record is a JSON object; keys it
// does not define are ignored at every level, while a key given twice in one
// record, a value of the wrong JSON type (an integer field given 8.0, say)
// or anything but white space after the top-level value makes the whole text
// unreadable. Absent optional fields take their defaults (fps 12, opacity 1,
// empty description and hidden-frame list). The failure says what and where.
Result<PiskelFile> read_piskel_file(std::string_view text);
// One text of `Piskel::layers`, read by the same rules.
Result<PiskelLayer> read_piskel_layer(std::string_view text);

// The shortest decimal text that reads back to `value`, with ".0" when it is
// whole (12 gives "12.0"); exponent form only outside 1e-5..1e16.
std::string json_double(double value);

// The compact JSON texts of the records, keys in ascending byte order; an
// absent optional field is left out.
std::string write_piskel_layer(const PiskelLayer& layer);
std::string write_piskel_file_json(const PiskelFile& file);

// An 8-bit RGBA PNG of (width x scale) by (height x scale) pixels, each cel
// value 0xRRGGBBAA enlarged to a scale x scale block. Fails with the PNG
// encoder's text.
Result<std::string> encode_png_scaled(uint32_t width, uint32_t height, std::span<const uint32_t> values,
                                      uint32_t scale);

// The exchange project of a document: one chunk a frame (layout [[i]]),
// hidden layers written with opacity 0 and their pixels kept. The caller has
// checked `fps` (0.1..100) and that every layer blends normally. Fails with
// "compatExportLimit" above 64 MiB, or with the PNG encoder's text.
Result<std::string> write_piskel_file(const compat_export::Document& document, double fps);

}  // namespace vintra::piskel
