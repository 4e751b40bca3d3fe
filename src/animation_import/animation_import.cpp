/*
 * Checks the format argument against its two accepted values before any dialog opens. An open
 * dialog filtered to that one format then picks a file, which is read under the animation size
 * limit and handed to the GIF or the exchange-project importer. The result is answered as JSON,
 * and a cancelled dialog answers null.
 */
#include "animation_import/animation_import.h"

#include <vector>

#include "animation_import/exchange_import.h"
#include "animation_import/gif_import.h"
#include "io/regular_file.h"
#include "lib/args.h"
#include "lib/services.h"
#include "lib/utf8.h"

namespace vintra {

Reply run_import_animation(Request& request, CommandContext& context) {
  ArgReader args(request, "import_animation");
  auto format = args.text("format");
  if (!format) return Reply::failure(format.error());
  const bool gif = *format == "gif";
  // The comparison is exact, so "GIF" or "gif " is refused with the invalid code.
  if (!gif && *format != "piskel") return Reply::failure(kAnimationImportInvalid);

  const std::vector<FileFilter> filters = {gif ? FileFilter{"GIF", {"gif"}} : FileFilter{"vintra compatibility", {"piskel"}}};
  auto path = context.services.dialogs->open_file(request.window_label, filters);
  if (!path) return Reply::null();
  auto bytes = read_regular_file(*path, FileSizeLimit{kMaxAnimationFileBytes, kAnimationImportLimit});
  if (!bytes) return Reply::failure(bytes.error());
  // Only a GIF takes its name from the file: stem() drops just the last extension, so Hero.run.gif
  // is named Hero.run.
  auto result = gif ? import_gif(*bytes, to_valid_utf8(path->stem().string())) : import_exchange_project(*bytes);
  if (!result) return Reply::failure(result.error());
  return Reply::json(import_result_json(*result));
}

void add_animation_import_commands(CommandTable& table) { table.add(Command::ImportAnimation, run_import_animation); }

}  // namespace vintra
