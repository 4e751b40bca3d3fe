// The detached animation preview as the native side knows it: the command
// that opens it, and the rule that it goes when the editor's window goes.
// The window work itself belongs to the host (WindowService); this file
// decides who may ask and what a session id looks like.
#pragma once

#include <string_view>

#include "lib/channel.h"
#include "lib/command_table.h"
#include "lib/services.h"

namespace vintra {

// A preview session id as the editor draws it: exactly 36 bytes, each a
// digit, a lower-case a..f or "-". Where the hyphens stand is not checked.
bool is_preview_session_id(std::string_view session);

// `open_preview`: only the window "main" may ask, with a valid session id;
// anything else is "previewOpenFailed" before a window is touched. Otherwise
// the host opens, or re-targets, shows and focuses the preview window and
// its failure text is the answer's. Answers null.
Reply run_open_preview(Request& request, CommandContext& context);

// What the window-event listener reports of a window.
enum class WindowEvent { CloseRequested, Destroyed };

// Called for every event of every program window, on the main thread: when
// "main" has been destroyed the preview is destroyed too (no close request,
// so its page cannot refuse). Everything else changes nothing.
void close_preview_on_main_destroyed(std::string_view window_label, WindowEvent event, WindowService& windows);

void add_preview_commands(CommandTable& table);

}  // namespace vintra
