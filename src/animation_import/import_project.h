// What the animation and atlas importers answer: a whole project text that
// the native project reader has accepted, with the warnings that tell the
// user what the conversion could not keep.
//
// The project text is written as it is read out of the importer's frames, one
// number after another, never as a tree of values: a document at the cell
// limit holds 4,194,304 pixel numbers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/result.h"

namespace vintra {

struct ImportLayerValue {
  std::string id;
  std::string name;
  double opacity = 1;  // finite, 0..1
  bool visible = true;
  bool locked = false;
  // Written only when set; projects of version 5 alone may carry it.
  std::optional<std::string> blend_mode;
};

struct ImportFrameValue {
  std::string id;
  uint32_t duration_ms = 100;
  // One cel per layer, in layer order, each width x height pixels 0xRRGGBBAA.
  std::vector<std::vector<uint32_t>> cels;
};

// The answer of `import_atlas` and `import_animation`.
struct ImportResult {
  std::string content;                // the project text
  std::vector<std::string> warnings;  // message keys, each at most once, in the order added
};

// Layer `index` of a GIF or exchange import: id "import-layer-<index>", visible, unlocked.
ImportLayerValue import_layer_value(size_t index, std::string name, double opacity);
// Frame `index` of a GIF or exchange import: id "import-frame-<index>".
ImportFrameValue import_frame_value(size_t index, uint32_t duration_ms, std::vector<std::vector<uint32_t>> cels);

// Appends `key` unless the list already holds it.
void push_import_warning(std::vector<std::string>& warnings, std::string_view key);

struct ImportProject {
  uint32_t version = 2;
  std::string name;
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<ImportLayerValue> layers;
  std::vector<ImportFrameValue> frames;
};

// The compact project text, every object's keys in ascending byte order,
// checked by the native project reader: its rejection text is the failure.
Result<std::string> write_import_project(const ImportProject& project);

// The GIF and exchange importers' project (version 2) with their warnings.
Result<ImportResult> build_import_project(std::string name, uint32_t width, uint32_t height,
                                          std::vector<ImportLayerValue> layers,
                                          std::vector<ImportFrameValue> frames, std::vector<std::string> warnings);

// The answer's JSON: `content`, then `warnings`.
std::string import_result_json(const ImportResult& result);

}  // namespace vintra
