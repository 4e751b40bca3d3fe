// The commands that open a reference image and hand out resampled copies.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "lib/channel.h"
#include "lib/command_context.h"
#include "lib/command_table.h"
#include "lib/result.h"
#include "pixel_source/pixel_sources.h"

namespace vintra {

// The longest name an opened source gets, in UTF-16 code units.
inline constexpr size_t kMaxPixelSourceNameUnits = 256;

// Decodes the file at `path`, makes it the held source under `id` and
// answers the JSON of what the page learns of it: id, name, full size and a
// smooth preview of at most 512 pixels a side.
Result<std::string> open_pixel_source_file(PixelSources& sources, uint64_t id, const std::filesystem::path& path);

// open_pixel_source: the open dialog, then open_pixel_source_file; null when
// the dialog is cancelled.
Reply run_open_pixel_source(Request& request, CommandContext& context);

// resize_pixel_source {id, width, height, method}: the held source with that
// id resampled, as an image record without name.
Reply run_resize_pixel_source(Request& request, CommandContext& context);

// Adds open_pixel_source and resize_pixel_source (tasks) and
// release_pixel_source (answered in place) to the program's table.
void add_pixel_source_commands(CommandTable& table);

}  // namespace vintra
