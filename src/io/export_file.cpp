/*
 * Chains the dialog, the build and the atomic write, and stops at the first step that yields
 * nothing. The answer is JSON true or false, or the error text of whichever step failed.
 */
#include "io/export_file.h"

#include "io/atomic_write.h"

namespace vintra {

Reply save_export(CommandContext& context, const std::string& window_label, const std::vector<FileFilter>& filters,
                  const std::string& proposed_name, const std::function<Result<std::string>()>& build) {
  auto destination = context.services.dialogs->save_file(window_label, filters, proposed_name);
  if (!destination) return Reply::json("false");
  auto bytes = build();
  if (!bytes) return Reply::failure(bytes.error());
  if (auto written = write_file_atomically(*destination, std::string_view(*bytes)); !written) {
    return Reply::failure(written.error());
  }
  return Reply::json("true");
}

}  // namespace vintra
