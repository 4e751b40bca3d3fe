// The 26 commands the page can call, and the task that answers each one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "lib/channel.h"
#include "lib/dispatcher.h"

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

// A command's task, run on a blocking-pool thread: reads its arguments in
// declared order, runs its checks, does its blocking work and returns its one
// answer. The task owns the request and may move its body out.
using CommandTask = Reply (*)(Request& request, CommandContext& context);

// Null for `release_pixel_source`, which the dispatcher answers in place.
CommandTask command_task(Command command);

// The in-place answer of `release_pixel_source`: null, the argument error, or
// the pixel sources' fixed text when their lock is broken.
Reply answer_release_pixel_source(const Request& request, CommandContext& context);

}  // namespace vintra
