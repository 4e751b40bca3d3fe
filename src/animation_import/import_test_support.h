// Reads the project text an importer answers back into plain values, so the
// tests of the importers can compare layers, frames and pixels.
#pragma once

#include <simdjson.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "files/files_test_support.h"

namespace vintra::testing_support {

struct ImportedLayer {
  std::string id;
  std::string name;
  double opacity = 0;
  bool visible = false;
  bool locked = true;
  std::optional<std::string> blend_mode;
};

struct ImportedFrame {
  std::string id;
  uint64_t duration_ms = 0;
  std::vector<std::vector<uint32_t>> cels;
};

struct ImportedProject {
  uint64_t version = 0;
  std::string name;
  uint64_t width = 0;
  uint64_t height = 0;
  std::vector<ImportedLayer> layers;
  std::vector<ImportedFrame> frames;
};

inline ImportedProject read_imported(const std::string& content) {
  simdjson::dom::parser parser;
  const simdjson::dom::element root = parser.parse(content);
  ImportedProject project;
  project.version = root["version"].get_uint64();
  project.name = std::string(root["name"].get_string().value());
  project.width = root["width"].get_uint64();
  project.height = root["height"].get_uint64();
  for (simdjson::dom::element layer : root["layers"].get_array()) {
    ImportedLayer out;
    out.id = std::string(layer["id"].get_string().value());
    out.name = std::string(layer["name"].get_string().value());
    out.opacity = layer["opacity"].get_double();
    out.visible = layer["visible"].get_bool();
    out.locked = layer["locked"].get_bool();
    std::string_view blend;
    if (layer["blendMode"].get_string().get(blend) == simdjson::SUCCESS) out.blend_mode = std::string(blend);
    project.layers.push_back(std::move(out));
  }
  for (simdjson::dom::element frame : root["frames"].get_array()) {
    ImportedFrame out;
    out.id = std::string(frame["id"].get_string().value());
    out.duration_ms = frame["durationMs"].get_uint64();
    for (simdjson::dom::element cel : frame["cels"].get_array()) {
      std::vector<uint32_t> pixels;
      for (simdjson::dom::element pixel : cel.get_array()) pixels.push_back(static_cast<uint32_t>(pixel.get_uint64()));
      out.cels.push_back(std::move(pixels));
    }
    project.frames.push_back(std::move(out));
  }
  return project;
}

inline std::string read_fixture(const std::string& kind, const std::string& name) {
  return read_file(std::filesystem::path(VINTRA_SOURCE_DIR) / "tests/fixtures" / kind / name);
}

}  // namespace vintra::testing_support
