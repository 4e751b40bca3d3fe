#include "lib/command_names.h"

#include <array>
#include <cstring>

namespace vintra {
namespace {

constexpr std::array<std::string_view, kCommandCount> kNames = {
    "delete_recovery",      "list_recoveries",       "read_recovery",
    "write_recovery",       "write_recovery_bytes",  "open_project",
    "open_project_bytes",   "open_startup_project_bytes", "save_project",
    "save_project_bytes",   "export_png",            "open_palette_file",
    "save_palette_file",    "read_clipboard_image",  "write_clipboard_image",
    "open_preview",         "open_png",              "import_atlas",
    "import_animation",     "open_pixel_source",     "resize_pixel_source",
    "release_pixel_source", "export_gif",            "export_atlas",
    "export_compatible",    "export_c",
};

// A whole-name comparison of a known length; the compiler turns the
// fixed-size compare into a few word compares.
template <size_t N>
bool is(std::string_view name, const char (&candidate)[N]) {
  return std::memcmp(name.data(), candidate, N - 1) == 0;
}

}  // namespace

std::string_view command_name(Command command) { return kNames[static_cast<size_t>(command)]; }

std::optional<Command> match_command(std::string_view n) {
  switch (n.size()) {
    case 8:
      if (is(n, "export_c")) return Command::ExportC;
      if (is(n, "open_png")) return Command::OpenPng;
      break;
    case 10:
      if (is(n, "export_png")) return Command::ExportPng;
      if (is(n, "export_gif")) return Command::ExportGif;
      break;
    case 12:
      if (is(n, "open_preview")) return Command::OpenPreview;
      if (is(n, "open_project")) return Command::OpenProject;
      if (is(n, "save_project")) return Command::SaveProject;
      if (is(n, "export_atlas")) return Command::ExportAtlas;
      if (is(n, "import_atlas")) return Command::ImportAtlas;
      break;
    case 13:
      if (is(n, "read_recovery")) return Command::ReadRecovery;
      break;
    case 14:
      if (is(n, "write_recovery")) return Command::WriteRecovery;
      break;
    case 15:
      if (is(n, "list_recoveries")) return Command::ListRecoveries;
      if (is(n, "delete_recovery")) return Command::DeleteRecovery;
      break;
    case 16:
      if (is(n, "import_animation")) return Command::ImportAnimation;
      break;
    case 17:
      if (is(n, "export_compatible")) return Command::ExportCompatible;
      if (is(n, "open_palette_file")) return Command::OpenPaletteFile;
      if (is(n, "save_palette_file")) return Command::SavePaletteFile;
      if (is(n, "open_pixel_source")) return Command::OpenPixelSource;
      break;
    case 18:
      if (is(n, "open_project_bytes")) return Command::OpenProjectBytes;
      if (is(n, "save_project_bytes")) return Command::SaveProjectBytes;
      break;
    case 19:
      if (is(n, "resize_pixel_source")) return Command::ResizePixelSource;
      break;
    case 20:
      if (is(n, "read_clipboard_image")) return Command::ReadClipboardImage;
      if (is(n, "release_pixel_source")) return Command::ReleasePixelSource;
      if (is(n, "write_recovery_bytes")) return Command::WriteRecoveryBytes;
      break;
    case 21:
      if (is(n, "write_clipboard_image")) return Command::WriteClipboardImage;
      break;
    case 26:
      if (is(n, "open_startup_project_bytes")) return Command::OpenStartupProjectBytes;
      break;
    default:
      break;
  }
  return std::nullopt;
}

bool command_reads_request(Command command) {
  switch (command) {
    case Command::ListRecoveries:
    case Command::OpenProject:
    case Command::OpenProjectBytes:
    case Command::OpenStartupProjectBytes:
    case Command::OpenPaletteFile:
    case Command::ReadClipboardImage:
    case Command::OpenPng:
    case Command::ImportAtlas:
    case Command::OpenPixelSource:
      return false;
    default:
      return true;
  }
}

bool command_answered_in_place(Command command) { return command == Command::ReleasePixelSource; }

}  // namespace vintra
