#include "gif_export/gif_export.h"

#include <vector>

#include "files/atomic_write.h"
#include "files/default_file_name.h"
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
  auto destination = context.services.dialogs->save_file(request.window_label, filters, default_file_name(*name));
  if (!destination) return Reply::json("false");
  auto encoded = encode_gif(*width, *height, *frames);
  if (!encoded) return Reply::failure(encoded.error());
  if (auto written = write_file_atomically(*destination, std::string_view(*encoded)); !written) {
    return Reply::failure(written.error());
  }
  return Reply::json("true");
}

void add_gif_export_commands(CommandTable& table) { table.add(Command::ExportGif, run_export_gif); }

}  // namespace vintra
