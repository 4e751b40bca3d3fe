// The narrow view of a project text through which the exports for other
// tools read the document the page sends: names, sizes, layer visibility,
// opacity and blend mode, and every cel's pixels. Everything else in the text
// (ids, tags, durations, lock state) is not needed and not kept.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lib/result.h"

namespace vintra::compat_export {

inline constexpr size_t kMaxBodyBytes = 67'108'864;

struct Layer {
  std::string name;
  bool visible = true;
  double opacity = 1.0;
  std::optional<std::string> blend_mode;  // absent counts as "normal"
};

struct Frame {
  // One cel per layer, in layer order, each width x height values 0xRRGGBBAA.
  std::vector<std::vector<uint32_t>> cels;
};

struct Document {
  std::string name;
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<Layer> layers;  // bottom first
  std::vector<Frame> frames;  // timeline order
};

bool blends_normally(const Layer& layer);

// The body must be a valid project text (the project reader's every rule)
// before its document is read. Fails with "compatExportLimit" (over 64 MiB)
// or "compatExportInvalid" (not UTF-8, not a valid project, or without the
// fields of a document); the reader's own message is not passed on.
Result<Document> parse_compat_document(std::string body);

}  // namespace vintra::compat_export
