// Any byte string, read as a GIF, is answered with a project the project
// reader accepts, within the import's limits, or with a failure text; never
// a crash, a read outside a frame or the screen, or a frame decoded past the
// limits.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "animation_import/gif_import.h"
#include "files/project_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto result = vintra::import_gif(bytes, "fuzz");
  if (!result) {
    if (result.error().empty()) __builtin_trap();
    return 0;
  }
  const vintra::ProjectParse parsed = vintra::parse_project(result->content);
  if (!parsed.ok()) __builtin_trap();
  const vintra::ProjectSummary& project = *parsed.project;
  if (project.layer_count != 1 || project.frame_count == 0 || project.frame_count > vintra::kMaxGifImportFrames ||
      project.width > vintra::kMaxGifScreenSide || project.height > vintra::kMaxGifScreenSide ||
      uint64_t{project.frame_count} * project.width * project.height > vintra::kMaxGifImportCells) {
    __builtin_trap();
  }
  if (result->warnings.empty() || result->warnings.front() != "importGifFlattened") __builtin_trap();
  return 0;
}
