#include "lib/commands.h"

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "files/png_export.h"
#include "files/project_commands.h"
#include "lib/app_state.h"
#include "lib/args.h"
#include "pixel_source/pixel_source_commands.h"
#include "recovery/recovery_commands.h"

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

Reply not_available(Command command) {
  return Reply::failure(std::string(command_name(command)) + " is not available yet");
}

// Until each command's real task lands, its task reads the command's
// declared page arguments in order, so that a malformed call is refused the
// way the real task will refuse it, and then answers that it is missing.
template <Command C>
Reply stub_without_input(Request&, CommandContext&) {
  return not_available(C);
}

template <Command C>
Reply stub_with_raw_body(Request&, CommandContext&) {
  return not_available(C);
}

#define VINTRA_READ(expr)                                  \
  do {                                                     \
    auto value = (expr);                                   \
    if (!value) return Reply::failure(value.error());      \
  } while (false)

Reply stub_save_palette_file(Request& request, CommandContext&) {
  ArgReader args(request, "save_palette_file");
  VINTRA_READ(args.text("name"));
  VINTRA_READ(args.text("format"));
  VINTRA_READ(args.text("content"));
  return not_available(Command::SavePaletteFile);
}

Reply stub_write_clipboard_image(Request& request, CommandContext&) {
  ArgReader args(request, "write_clipboard_image");
  VINTRA_READ(args.u64("width"));
  VINTRA_READ(args.u64("height"));
  VINTRA_READ(args.bytes("rgba"));
  return not_available(Command::WriteClipboardImage);
}

Reply stub_open_preview(Request& request, CommandContext&) {
  ArgReader args(request, "open_preview");
  VINTRA_READ(args.text("session"));
  return not_available(Command::OpenPreview);
}

Reply stub_import_animation(Request& request, CommandContext&) {
  ArgReader args(request, "import_animation");
  VINTRA_READ(args.text("format"));
  return not_available(Command::ImportAnimation);
}

struct GifFrameArgument {
  std::vector<uint8_t> rgba;
  uint32_t duration_ms = 0;
};

Reply stub_export_gif(Request& request, CommandContext&) {
  ArgReader args(request, "export_gif");
  VINTRA_READ(args.text("name"));
  VINTRA_READ(args.u32("width"));
  VINTRA_READ(args.u32("height"));
  VINTRA_READ(args.records<GifFrameArgument>("frames", [](RecordReader& r, GifFrameArgument& f) {
    r.bytes("rgba", f.rgba);
    r.u32("durationMs", f.duration_ms);
  }));
  return not_available(Command::ExportGif);
}

struct AtlasFrameArgument {
  uint32_t source_index = 0, x = 0, y = 0, width = 0, height = 0, duration_ms = 0;
};

Reply stub_export_atlas(Request& request, CommandContext&) {
  ArgReader args(request, "export_atlas");
  VINTRA_READ(args.text("name"));
  VINTRA_READ(args.u32("width"));
  VINTRA_READ(args.u32("height"));
  VINTRA_READ(args.u32("scale"));
  VINTRA_READ(args.records<AtlasFrameArgument>("frames", [](RecordReader& r, AtlasFrameArgument& f) {
    r.u32("sourceIndex", f.source_index);
    r.u32("x", f.x);
    r.u32("y", f.y);
    r.u32("width", f.width);
    r.u32("height", f.height);
    r.u32("durationMs", f.duration_ms);
  }));
  VINTRA_READ(args.bytes("rgba"));
  return not_available(Command::ExportAtlas);
}

#undef VINTRA_READ

constexpr std::array<CommandTask, kCommandCount> kTasks = {
    run_delete_recovery,
    run_list_recoveries,
    run_read_recovery,
    run_write_recovery,
    run_write_recovery_bytes,
    run_open_project,
    run_open_project_bytes,
    run_open_startup_project_bytes,
    run_save_project,
    run_save_project_bytes,
    run_export_png,
    stub_without_input<Command::OpenPaletteFile>,
    stub_save_palette_file,
    stub_without_input<Command::ReadClipboardImage>,
    stub_write_clipboard_image,
    stub_open_preview,
    stub_without_input<Command::OpenPng>,
    stub_without_input<Command::ImportAtlas>,
    stub_import_animation,
    run_open_pixel_source,
    run_resize_pixel_source,
    nullptr,  // release_pixel_source: answered in place
    stub_export_gif,
    stub_export_atlas,
    stub_with_raw_body<Command::ExportCompatible>,
    stub_with_raw_body<Command::ExportC>,
};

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

CommandTask command_task(Command command) { return kTasks[static_cast<size_t>(command)]; }

Reply answer_release_pixel_source(const Request& request, CommandContext& context) {
  ArgReader args(request, "release_pixel_source");
  auto id = args.u64("id");
  if (!id) return Reply::failure(id.error());
  auto released = release_pixel_source(context.state->pixel_sources, *id);
  if (!released) return Reply::failure(released.error());
  return Reply::null();
}

}  // namespace vintra
