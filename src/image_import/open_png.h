// `open_png`: a PNG image the user picks in an open dialog, decoded for the
// page's import dialog.
#pragma once

#include <cstdint>
#include <filesystem>

#include "image_import/png_decode.h"
#include "lib/command_table.h"
#include "lib/result.h"

namespace vintra {

// The largest PNG file the import reads.
inline constexpr uint64_t kMaxPngFileBytes = 67'108'864;

// The PNG file at `path` under the import limits, named by the file's stem.
// A file over 64 MiB fails with "PNG_IMPORT_LIMIT" before a byte is read;
// anything but a regular file, or a file that cannot be opened, fails with
// the reader's or the system's text.
Result<DecodedImage> open_png_file(const std::filesystem::path& path);

// The command: the open dialog (one filter, "PNG"), then the file; null when cancelled.
Reply run_open_png(Request& request, CommandContext& context);

void add_image_import_commands(CommandTable& table);

}  // namespace vintra
