// The end every export command shares: the save dialog, the file's bytes
// made only once a destination is chosen, and the atomic write.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "lib/channel.h"
#include "lib/command_context.h"
#include "lib/result.h"

namespace vintra {

// `proposed_name` is what the dialog proposes, the export's extension or
// suffix included. Answers true once written, false when the dialog was
// cancelled (nothing is built then), or the failure text of `build` or of the
// atomic writer.
Reply save_export(CommandContext& context, const std::string& window_label, const std::vector<FileFilter>& filters,
                  const std::string& proposed_name, const std::function<Result<std::string>()>& build);

}  // namespace vintra
