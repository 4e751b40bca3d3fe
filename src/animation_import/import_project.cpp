#include "animation_import/import_project.h"

#include <algorithm>
#include <cmath>

#include "files/project_parser.h"
#include "lib/json_writer.h"

namespace vintra {

ImportLayerValue import_layer_value(size_t index, std::string name, double opacity) {
  return ImportLayerValue{"import-layer-" + std::to_string(index), std::move(name), opacity, true, false, std::nullopt};
}

ImportFrameValue import_frame_value(size_t index, uint32_t duration_ms, std::vector<std::vector<uint32_t>> cels) {
  return ImportFrameValue{"import-frame-" + std::to_string(index), duration_ms, std::move(cels)};
}

void push_import_warning(std::vector<std::string>& warnings, std::string_view key) {
  if (std::find(warnings.begin(), warnings.end(), key) == warnings.end()) warnings.emplace_back(key);
}

Result<std::string> write_import_project(const ImportProject& project) {
  size_t pixels = 0;
  for (const ImportFrameValue& frame : project.frames) {
    for (const auto& cel : frame.cels) pixels += cel.size();
  }
  for (const ImportLayerValue& layer : project.layers) {
    // A number JSON cannot hold would make the text unreadable, not just invalid.
    if (!std::isfinite(layer.opacity)) return fail("Invalid layer");
  }
  JsonWriter w;
  // Most pixel numbers of real artwork have ten digits; one reservation
  // usually holds the whole text.
  w.reserve(pixels * 11 + 4096);
  w.begin_object();
  w.key("format").string("kadro");
  w.key("frames").begin_array();
  for (const ImportFrameValue& frame : project.frames) {
    w.begin_object();
    w.key("cels").begin_array();
    for (const auto& cel : frame.cels) w.number_array(cel);
    w.end_array();
    w.key("durationMs").number(frame.duration_ms);
    w.key("id").string(frame.id);
    w.end_object();
  }
  w.end_array();
  w.key("height").number(project.height);
  w.key("layers").begin_array();
  for (const ImportLayerValue& layer : project.layers) {
    w.begin_object();
    if (layer.blend_mode) w.key("blendMode").string(*layer.blend_mode);
    w.key("id").string(layer.id);
    w.key("locked").boolean(layer.locked);
    w.key("name").string(layer.name);
    w.key("opacity").real(layer.opacity);
    w.key("visible").boolean(layer.visible);
    w.end_object();
  }
  w.end_array();
  w.key("name").string(project.name);
  w.key("version").number(project.version);
  w.key("width").number(project.width);
  w.end_object();

  std::string text = w.take();
  ProjectNameCheck check = validate_project_text_in_place(text);
  if (!check.ok()) return fail(std::move(check.error));
  return text;
}

Result<ImportResult> build_import_project(std::string name, uint32_t width, uint32_t height,
                                          std::vector<ImportLayerValue> layers,
                                          std::vector<ImportFrameValue> frames, std::vector<std::string> warnings) {
  ImportProject project{2, std::move(name), width, height, std::move(layers), std::move(frames)};
  auto text = write_import_project(project);
  if (!text) return std::move(text).failure();
  return ImportResult{std::move(*text), std::move(warnings)};
}

std::string import_result_json(const ImportResult& result) {
  JsonWriter w;
  w.reserve(result.content.size() + result.content.size() / 8 + 256);
  w.begin_object();
  w.key("content").string(result.content);
  w.key("warnings").begin_array();
  for (const std::string& warning : result.warnings) w.string(warning);
  w.end_array();
  w.end_object();
  return w.take();
}

}  // namespace vintra
