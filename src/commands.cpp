#include "commands.h"

#include "animation_import/animation_import.h"
#include "atlas_export/atlas_export.h"
#include "atlas_import/atlas_import.h"
#include "c_export/c_export.h"
#include "clipboard/clipboard_commands.h"
#include "compat_export/compat_export.h"
#include "png_export/png_export.h"
#include "files/project_commands.h"
#include "gif_export/gif_export.h"
#include "image_import/open_png.h"
#include "palette_files/palette_files.h"
#include "pixel_source/pixel_source_commands.h"
#include "preview/preview.h"
#include "recovery/recovery_commands.h"

namespace vintra {

// One line a command module: each declares `add_<concern>_commands` in its
// header and adds its commands there with `table.add(Command::..., task)`.
CommandTable program_commands() {
  CommandTable table;
  add_recovery_commands(table);
  add_project_commands(table);
  add_png_export_commands(table);
  add_image_import_commands(table);
  add_atlas_import_commands(table);
  add_animation_import_commands(table);
  add_palette_file_commands(table);
  add_pixel_source_commands(table);
  add_clipboard_commands(table);
  add_gif_export_commands(table);
  add_atlas_export_commands(table);
  compat_export::add_compat_export_commands(table);
  add_c_export_commands(table);
  add_preview_commands(table);
  return table;
}

}  // namespace vintra
