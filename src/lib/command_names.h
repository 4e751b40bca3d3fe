// The 26 commands the page can call: their names, what each reads of a call
// and whether the dispatcher answers it in place. The code behind each one is
// the program's business (src/commands.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace vintra {

enum class Command : uint8_t {
  DeleteRecovery,
  ListRecoveries,
  ReadRecovery,
  WriteRecovery,
  WriteRecoveryBytes,
  OpenProject,
  OpenProjectBytes,
  OpenStartupProjectBytes,
  SaveProject,
  SaveProjectBytes,
  ExportPng,
  OpenPaletteFile,
  SavePaletteFile,
  ReadClipboardImage,
  WriteClipboardImage,
  OpenPreview,
  OpenPng,
  ImportAtlas,
  ImportAnimation,
  OpenPixelSource,
  ResizePixelSource,
  ReleasePixelSource,
  ExportGif,
  ExportAtlas,
  ExportCompatible,
  ExportC,
};
inline constexpr size_t kCommandCount = 26;

// The command of exactly this name: no prefix, no other letter case. Reads
// the name once and allocates nothing.
std::optional<Command> match_command(std::string_view name);
std::string_view command_name(Command command);

// Whether the page sends the command anything at all (named arguments or a
// raw body); a command without input never looks at the request.
bool command_reads_request(Command command);

// Whether the dispatcher answers the command on the calling thread instead of
// starting a task: only `release_pixel_source`, one integer and a short lock.
bool command_answered_in_place(Command command);

}  // namespace vintra
