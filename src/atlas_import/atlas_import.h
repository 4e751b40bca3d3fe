// `import_atlas`: an atlas bundle (atlas_export/atlas_format.h) the user picks,
// checked through and turned back into a one-layer project whose frames have
// their size from before the export's integer enlargement.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "animation_import/import_project.h"
#include "lib/command_table.h"
#include "lib/result.h"

namespace vintra {

inline constexpr uint64_t kMaxAtlasBundleBytes = 67'108'864;
inline constexpr uint64_t kMaxAtlasDescriptionBytes = 262'144;
inline constexpr uint64_t kMaxAtlasSheetBytes = 67'108'864;
// What the PNG decoder may allocate for the sheet, beyond the pixels.
inline constexpr size_t kAtlasSheetDecoderMemory = 67'108'864;
// The project is named by at most this many characters of the file's stem.
inline constexpr size_t kMaxAtlasNameCharacters = 128;

inline constexpr const char* kAtlasImportInvalid = "ATLAS_IMPORT_INVALID";
inline constexpr const char* kAtlasImportLimit = "ATLAS_IMPORT_LIMIT";
inline constexpr const char* kAtlasImportUnsupported = "ATLAS_IMPORT_UNSUPPORTED";
inline constexpr const char* kAtlasImportScaleChanged = "ATLAS_IMPORT_SCALE_CHANGED";

// The project of a bundle held in memory, named `name`. Fails with one of
// the four texts above: "ATLAS_IMPORT_UNSUPPORTED" for a description of
// another application or schema, "ATLAS_IMPORT_LIMIT" for sizes and counts
// beyond the import's limits, "ATLAS_IMPORT_SCALE_CHANGED" for a sheet whose
// enlarged blocks were edited, "ATLAS_IMPORT_INVALID" for everything else.
Result<ImportResult> import_atlas_bundle(std::string_view bundle, std::string name);

// The project name for the bundle at `path`: its stem, made valid UTF-8, cut
// to 128 characters.
std::string atlas_project_name(const std::filesystem::path& path);

// The command: the open dialog (one filter, "vintra PNG + JSON"), then the
// bundle; null when cancelled.
Reply run_import_atlas(Request& request, CommandContext& context);

void add_atlas_import_commands(CommandTable& table);

}  // namespace vintra
