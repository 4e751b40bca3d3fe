#include "gif_export/gif_export.h"

#include <vector>

#include "io/default_file_name.h"
#include "io/export_file.h"
#include "gif_export/gif_encoder.h"
#include "lib/args.h"
#include "lib/services.h"

namespace vintra {

Reply run_export_gif(Request& request, CommandContext& context) {
  ArgReader args(request, "export_gif");
  auto name = args.text("name");
  if (!name) return Reply::failure(name.error());
  auto width = args.u32("width");
  if (!width) return Reply::failure(width.error());
  auto height = args.u32("height");
  if (!height) return Reply::failure(height.error());
  auto frames = args.records<GifFrame>("frames", {"GifInputFrame", 2}, [](RecordReader& r, GifFrame& frame) {
    r.bytes("rgba", frame.rgba);
    r.u32("durationMs", frame.duration_ms);
  });
  if (!frames) return Reply::failure(frames.error());
  // Everything is read; the request's JSON (up to ~70 MB) need not outlive the dialog.
  request.body = std::string();

  if (auto valid = validate_gif(*width, *height, *frames); !valid) return Reply::failure(valid.error());
  static const std::vector<FileFilter> filters = {{"GIF", {"gif"}}};
  return save_export(context, request.window_label, filters, default_file_name(*name) + ".gif",
                     [&] { return encode_gif(*width, *height, *frames); });
}

void add_gif_export_commands(CommandTable& table) { table.add(Command::ExportGif, run_export_gif); }

}  // namespace vintra
