// Palette files: the host lets the user pick the file and moves its text; the
// page reads and writes the four formats. The host's own share is the size
// limit, the UTF-8 test of what it reads and, before a save dialog opens, a
// check that the text it is asked to write starts as its format says.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "lib/channel.h"
#include "lib/command_table.h"
#include "lib/result.h"

namespace vintra {

inline constexpr size_t kMaxPaletteFileBytes = 65'536;

// The text of the palette file at `path`: a regular file of at most 65,536
// bytes of UTF-8. A longer file fails with "paletteFileLimit" (told by its
// size, without reading it), other bytes than UTF-8 with "paletteFileInvalid",
// anything but a regular file and every system failure with its own text.
Result<std::string> read_palette_file(const std::filesystem::path& path);

// The checks of a text before it is saved in `format` ("gpl", "json", "pal"
// or "txt"): "paletteFileLimit" above 65,536 bytes, "paletteFileInvalid" for
// another format or a text that does not start as the format's files do.
Result<void> validate_palette_file(std::string_view format, std::string_view content);

// The answer of `open_palette_file`: `name` (the file's name) and `content`.
std::string palette_file_content_json(std::string_view name, std::string_view content);

Reply run_open_palette_file(Request& request, CommandContext& context);
Reply run_save_palette_file(Request& request, CommandContext& context);

void add_palette_file_commands(CommandTable& table);

}  // namespace vintra
