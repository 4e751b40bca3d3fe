// Project texts built in memory, in the page writer's exact form, for the
// reader's tests and benchmarks (the large ones are too big to keep as files).
#pragma once

#include <cstdint>
#include <string>

namespace vintra {

struct SampleProject {
  std::string name = "a";
  uint32_t version = 5;
  uint32_t width = 2;
  uint32_t height = 1;
  uint32_t layers = 1;
  uint32_t frames = 1;
  std::string layer_id_prefix = "L";
  std::string tag_name;  // a single tag over the first frame when not empty
};

// Pixel values of ten digits, the longest the writer produces, so that the
// text is as large as a document of this size can get.
inline std::string write_sample_project(const SampleProject& p) {
  std::string text;
  uint64_t cells = uint64_t(p.width) * p.height;
  text.reserve(200 + p.layers * 80 + p.frames * (60 + p.layers * cells * 11));
  text += "{\"format\":\"kadro\",\"version\":" + std::to_string(p.version) + ",\"name\":\"" + p.name +
          "\",\"width\":" + std::to_string(p.width) + ",\"height\":" + std::to_string(p.height) +
          ",\"layers\":[";
  for (uint32_t l = 0; l < p.layers; ++l) {
    if (l > 0) text += ',';
    text += "{\"id\":\"" + p.layer_id_prefix + std::to_string(l) +
            "\",\"name\":\"\",\"visible\":true,\"locked\":false,\"opacity\":0.35}";
  }
  text += ']';
  if (!p.tag_name.empty()) text += ",\"tags\":[{\"id\":\"T\",\"name\":\"" + p.tag_name + "\",\"frameIds\":[\"F0\"]}]";
  text += ",\"frames\":[";
  for (uint32_t f = 0; f < p.frames; ++f) {
    if (f > 0) text += ',';
    text += "{\"id\":\"F" + std::to_string(f) + "\",\"durationMs\":100,\"cels\":[";
    for (uint32_t l = 0; l < p.layers; ++l) {
      if (l > 0) text += ',';
      text += '[';
      for (uint64_t i = 0; i < cells; ++i) {
        if (i > 0) text += ',';
        text += std::to_string(4'000'000'000u + uint32_t((i * 7919 + f * 31 + l) % 294'967'296u));
      }
      text += ']';
    }
    text += "]}";
  }
  text += "]}";
  return text;
}

}  // namespace vintra
