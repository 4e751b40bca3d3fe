// Writes one RGBA image as a PNG file the user picks.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "lib/channel.h"
#include "lib/command_table.h"
#include "lib/result.h"

namespace vintra {

inline constexpr uint32_t kMaxPngExportSide = 65'536;
inline constexpr uint64_t kMaxPngExportPixels = 8'388'608;

// Whether `rgba` is a whole image within the export's limits.
bool is_exportable_rgba(uint32_t width, uint32_t height, size_t rgba_length);

// Takes the next piece of an encoded PNG; false (or an exception) when it
// cannot, which fails the encode with kPngOutputFailed.
using PngWriter = std::function<bool(std::string_view bytes)>;
inline constexpr const char* kPngOutputFailed = "PNG output failed";

// Encodes as `encode_png_rgba` does, handing the bytes to `write` as they come.
Result<void> encode_png_rgba_to(uint32_t width, uint32_t height, std::span<const uint8_t> rgba,
                                const PngWriter& write);

// An 8-bit RGBA PNG, not interlaced, whose pixels are exactly `rgba` (colour
// channels of transparent pixels included). Fails with libpng's text.
Result<std::string> encode_png_rgba(uint32_t width, uint32_t height, std::span<const uint8_t> rgba);

Reply run_export_png(Request& request, CommandContext& context);

void add_png_export_commands(CommandTable& table);

}  // namespace vintra
