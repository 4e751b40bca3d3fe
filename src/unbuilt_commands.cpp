#include "unbuilt_commands.h"

#include <cstdint>
#include <string>
#include <vector>

#include "lib/args.h"

namespace vintra {
namespace {

template <Command C>
Reply not_available(Request&, CommandContext&) {
  return Reply::failure(std::string(command_name(C)) + " is not available yet");
}

// Reads one argument; a failure ends the stand-in with the argument error.
#define VINTRA_READ(expr)                             \
  do {                                                \
    auto value = (expr);                              \
    if (!value) return Reply::failure(value.error()); \
  } while (false)

// ---- preview --------------------------------------------------------------------

Reply open_preview(Request& request, CommandContext& context) {
  ArgReader args(request, "open_preview");
  VINTRA_READ(args.text("session"));
  return not_available<Command::OpenPreview>(request, context);
}

// ---- imports --------------------------------------------------------------------

Reply import_animation(Request& request, CommandContext& context) {
  ArgReader args(request, "import_animation");
  VINTRA_READ(args.text("format"));
  return not_available<Command::ImportAnimation>(request, context);
}

// ---- pixel sources --------------------------------------------------------------

Reply resize_pixel_source(Request& request, CommandContext& context) {
  ArgReader args(request, "resize_pixel_source");
  VINTRA_READ(args.u64("id"));
  VINTRA_READ(args.u32("width"));
  VINTRA_READ(args.u32("height"));
  VINTRA_READ(args.text("method"));
  return not_available<Command::ResizePixelSource>(request, context);
}

// ---- exports --------------------------------------------------------------------

struct GifFrameArgument {
  std::vector<uint8_t> rgba;
  uint32_t duration_ms = 0;
};

Reply export_gif(Request& request, CommandContext& context) {
  ArgReader args(request, "export_gif");
  VINTRA_READ(args.text("name"));
  VINTRA_READ(args.u32("width"));
  VINTRA_READ(args.u32("height"));
  VINTRA_READ(args.records<GifFrameArgument>("frames", [](RecordReader& r, GifFrameArgument& f) {
    r.bytes("rgba", f.rgba);
    r.u32("durationMs", f.duration_ms);
  }));
  return not_available<Command::ExportGif>(request, context);
}

struct AtlasFrameArgument {
  uint32_t source_index = 0, x = 0, y = 0, width = 0, height = 0, duration_ms = 0;
};

Reply export_atlas(Request& request, CommandContext& context) {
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
  return not_available<Command::ExportAtlas>(request, context);
}

#undef VINTRA_READ

}  // namespace

void add_unbuilt_commands(CommandTable& table) {
  // preview
  table.add(Command::OpenPreview, open_preview);
  // imports
  table.add(Command::ImportAtlas, not_available<Command::ImportAtlas>);
  table.add(Command::ImportAnimation, import_animation);
  // pixel sources
  table.add(Command::OpenPixelSource, not_available<Command::OpenPixelSource>);
  table.add(Command::ResizePixelSource, resize_pixel_source);
  // exports
  table.add(Command::ExportGif, export_gif);
  table.add(Command::ExportAtlas, export_atlas);
  table.add(Command::ExportCompatible, not_available<Command::ExportCompatible>);
  table.add(Command::ExportC, not_available<Command::ExportC>);
}

}  // namespace vintra
