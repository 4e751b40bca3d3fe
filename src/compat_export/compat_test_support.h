// Project texts for the exports' tests, in the page writer's form, with the
// layers and cels a test chooses.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lib/json_writer.h"

namespace vintra::testing_support {

struct TestLayer {
  std::string name;
  bool visible = true;
  std::string opacity = "1";  // as written in the text
  std::optional<std::string> blend_mode;
};

inline TestLayer test_layer(std::string name, bool visible, std::string opacity,
                            std::optional<std::string> blend_mode = std::nullopt) {
  return TestLayer{std::move(name), visible, std::move(opacity), std::move(blend_mode)};
}

struct TestProject {
  std::string name = "Hero";
  uint32_t width = 2;
  uint32_t height = 1;
  std::vector<TestLayer> layers = {TestLayer{}};
  // frames[f][l]: the cel of layer l in frame f.
  std::vector<std::vector<std::vector<uint32_t>>> frames = {{{0xFF0000FFu, 0x00000000u}}};
  std::string extra;  // more top-level members, written after "frames"
};

inline std::string project_text(const TestProject& p) {
  std::string text = "{\"format\":\"kadro\",\"version\":5,\"name\":" + json_string(p.name) +
                     ",\"width\":" + std::to_string(p.width) + ",\"height\":" + std::to_string(p.height) + ",\"layers\":[";
  for (size_t l = 0; l < p.layers.size(); ++l) {
    const TestLayer& layer = p.layers[l];
    text += (l ? ",{" : "{") + std::string("\"id\":\"L") + std::to_string(l) + "\",\"name\":" + json_string(layer.name) +
            ",\"visible\":" + (layer.visible ? "true" : "false") + ",\"locked\":false,\"opacity\":" + layer.opacity;
    if (layer.blend_mode) text += ",\"blendMode\":" + json_string(*layer.blend_mode);
    text += "}";
  }
  text += "],\"frames\":[";
  for (size_t f = 0; f < p.frames.size(); ++f) {
    text += (f ? ",{" : "{") + std::string("\"id\":\"F") + std::to_string(f) + "\",\"durationMs\":100,\"cels\":[";
    for (size_t l = 0; l < p.frames[f].size(); ++l) {
      text += l ? ",[" : "[";
      for (size_t i = 0; i < p.frames[f][l].size(); ++i) text += (i ? "," : "") + std::to_string(p.frames[f][l][i]);
      text += "]";
    }
    text += "]}";
  }
  text += "]" + p.extra + "}";
  return text;
}

// A project of `layers` layers and `frames` frames, every cel filled with a
// value that names its frame and layer.
inline TestProject numbered_project(uint32_t width, uint32_t height, size_t layers, size_t frames) {
  TestProject p;
  p.width = width;
  p.height = height;
  p.layers.assign(layers, TestLayer{});
  p.frames.clear();
  for (size_t f = 0; f < frames; ++f) {
    p.frames.emplace_back();
    for (size_t l = 0; l < layers; ++l) {
      p.frames.back().push_back(std::vector<uint32_t>(size_t{width} * height, uint32_t((f << 24) | (l << 16) | 0xFF)));
    }
  }
  return p;
}

}  // namespace vintra::testing_support
