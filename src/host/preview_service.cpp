// The preview window as the commands see it: opened beside the editor, or
// re-targeted at a new session and brought forward, always on the main thread.
#include <algorithm>

#include "host/host.h"
#include "host/main_thread.h"

namespace vintra::host {
namespace {

// Space left between the editor and the preview, in logical pixels.
constexpr int kPlacementGap = 8;

std::string escaped(const std::string& text) {
  char* escaped = g_uri_escape_string(text.c_str(), nullptr, FALSE);
  std::string result = escaped;
  g_free(escaped);
  return result;
}

bool has_session(std::string_view uri, const std::string& session) {
  std::size_t query = uri.find('?');
  if (query == std::string_view::npos) return false;
  std::string_view pairs = uri.substr(query + 1);
  pairs = pairs.substr(0, pairs.find('#'));
  std::string wanted = "session=" + escaped(session);
  while (true) {
    std::size_t end = pairs.find('&');
    if (pairs.substr(0, end) == wanted) return true;
    if (end == std::string_view::npos) return false;
    pairs.remove_prefix(end + 1);
  }
}

// The address with its whole query replaced by the session; the rest stays.
std::string with_session(std::string_view uri, const std::string& session) {
  std::size_t fragment = uri.find('#');
  std::string_view tail = fragment == std::string_view::npos ? std::string_view() : uri.substr(fragment);
  std::string_view base = uri.substr(0, std::min(uri.find('?'), fragment));
  return std::string(base) + "?session=" + escaped(session) + std::string(tail);
}

// Beside the editor's right edge when the preview fits there on the editor's
// monitor, else beside its left edge, top edges aligned as far as the
// monitor's bottom allows: the two windows do not cover each other, so both
// stay in view (and both paint where no window manager stacks them). Where
// neither side has room, the monitor's bottom right corner: the preview then
// covers a corner of the editor's panels, not its title bar with the window's
// own buttons. Every place keeps the whole preview, frame included, on the
// monitor's work area.
void place_beside_main(GtkWindow* preview) {
  HostWindow* main_window = the_host().find_label(config::kMainWindow.label);
  if (main_window == nullptr) return;
  GdkWindow* shown = gtk_widget_get_window(GTK_WIDGET(main_window->window));
  if (shown == nullptr) return;
  GdkRectangle frame;
  gdk_window_get_frame_extents(shown, &frame);
  GdkRectangle area;
  gdk_monitor_get_workarea(gdk_display_get_monitor_at_window(gdk_window_get_display(shown), shown), &area);
  // The preview has no frame before it is shown; the window manager will give
  // it what it gave the editor (a title bar and borders).
  const int width = config::kPreviewWindow.width + frame.width - gdk_window_get_width(shown);
  const int height = config::kPreviewWindow.height + frame.height - gdk_window_get_height(shown);
  const int lowest = std::max(area.y, area.y + area.height - height);
  const int top = std::clamp(frame.y, area.y, lowest);
  const int right = frame.x + frame.width + kPlacementGap;
  const int left = frame.x - kPlacementGap - width;
  // With the default gravity the frame's top left corner goes where asked.
  if (right + width <= area.x + area.width) {
    gtk_window_move(preview, right, top);
  } else if (left >= area.x) {
    gtk_window_move(preview, left, top);
  } else {
    gtk_window_move(preview, std::max(area.x, area.x + area.width - width), lowest);
  }
}

class GtkWindowService final : public WindowService {
 public:
  std::optional<std::string> open_preview(const std::string& session) override {
    return run_on_main([&]() -> std::optional<std::string> {
      if (HostWindow* preview = the_host().find_label(config::kPreviewWindow.label)) {
        const char* current = webkit_web_view_get_uri(preview->view);
        if (current == nullptr || !has_session(current, session)) {
          std::string page = std::string(config::kPreviewWindow.page) + "?session=" + escaped(session);
          std::string address = current == nullptr ? page_address(page) : with_session(current, session);
          webkit_web_view_load_uri(preview->view, address.c_str());
        }
        gtk_window_present(preview->window);
        return std::nullopt;
      }
      HostWindow* preview =
          open_window(config::kPreviewWindow, std::string(config::kPreviewWindow.page) + "?session=" + escaped(session),
                      place_beside_main);
      sync_window_icon(preview->label);
      return std::nullopt;
    });
  }

  void destroy_preview() override {
    run_on_main([] {
      if (HostWindow* preview = the_host().find_label(config::kPreviewWindow.label)) {
        gtk_widget_destroy(GTK_WIDGET(preview->window));
      }
    });
  }
};

}  // namespace

WindowService& gtk_windows() {
  static GtkWindowService service;
  return service;
}

}  // namespace vintra::host
