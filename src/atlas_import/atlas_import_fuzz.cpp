// Any byte string, read as an atlas bundle, is answered with a project the
// project reader accepts or with one of the import's four codes, never a
// crash or a read outside the sheet. The same bytes read as a description
// alone: what the reader accepts, written again, reads back the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "atlas_export/atlas_format.h"
#include "atlas_import/atlas_import.h"
#include "files/project_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto result = vintra::import_atlas_bundle(bytes, "fuzz");
  if (result) {
    const vintra::ProjectParse parsed = vintra::parse_project(result->content);
    if (!parsed.ok() || parsed.project->version != 5 || parsed.project->layer_count != 1 ||
        parsed.project->frame_count == 0 || parsed.project->frame_count > 128) {
      __builtin_trap();
    }
    if (result->warnings.size() != 2 && result->warnings.size() != 3) __builtin_trap();
  } else {
    const std::string& error = result.error();
    if (error != vintra::kAtlasImportInvalid && error != vintra::kAtlasImportLimit &&
        error != vintra::kAtlasImportUnsupported && error != vintra::kAtlasImportScaleChanged) {
      __builtin_trap();
    }
  }

  auto atlas = vintra::atlas::read_atlas_json(bytes);
  if (atlas) {
    const std::string written = vintra::atlas::write_atlas_json(*atlas);
    auto again = vintra::atlas::read_atlas_json(written);
    if (!again || vintra::atlas::write_atlas_json(*again) != written) __builtin_trap();
  }
  return 0;
}
