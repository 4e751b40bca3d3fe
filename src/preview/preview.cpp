#include "preview/preview.h"

#include <string>

#include "lib/app_config.h"
#include "lib/args.h"

namespace vintra {
namespace {

constexpr std::size_t kSessionIdLength = 36;
constexpr std::string_view kOpenFailed = "previewOpenFailed";

bool is_session_byte(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || c == '-'; }

}  // namespace

bool is_preview_session_id(std::string_view session) {
  if (session.size() != kSessionIdLength) return false;
  for (char c : session) {
    if (!is_session_byte(c)) return false;
  }
  return true;
}

Reply run_open_preview(Request& request, CommandContext& context) {
  ArgReader args(request, "open_preview");
  auto session = args.text("session");
  if (!session) return Reply::failure(session.error());
  // The label is the host's, taken from the web view that made the call.
  if (request.window_label != config::kMainWindow.label || !is_preview_session_id(*session)) {
    return Reply::failure(std::string(kOpenFailed));
  }
  if (auto failure = context.services.windows->open_preview(*session)) return Reply::failure(*failure);
  return Reply::null();
}

void close_preview_on_main_destroyed(std::string_view window_label, WindowEvent event, WindowService& windows) {
  if (window_label != config::kMainWindow.label || event != WindowEvent::Destroyed) return;
  windows.destroy_preview();
}

void add_preview_commands(CommandTable& table) { table.add(Command::OpenPreview, run_open_preview); }

}  // namespace vintra
