// The preview window as the commands see it: opened, or re-targeted at a new
// session and brought forward, always on the main thread.
#include "host/host.h"
#include "host/main_thread.h"

namespace vintra::host {
namespace {

class GtkWindowService final : public WindowService {
 public:
  std::optional<std::string> open_preview(const std::string& session) override {
    return run_on_main([&]() -> std::optional<std::string> {
      std::string page = std::string(config::kPreviewWindow.page) + "?session=" + escaped(session);
      if (HostWindow* preview = the_host().find_label(config::kPreviewWindow.label)) {
        const char* current = webkit_web_view_get_uri(preview->view);
        if (current == nullptr || !has_session(current, session)) {
          std::string_view base = current ? std::string_view(current) : std::string_view();
          base = base.substr(0, base.find_first_of("?#"));
          std::string address = base.empty() ? page_address(page) : std::string(base) + "?session=" + escaped(session);
          webkit_web_view_load_uri(preview->view, address.c_str());
        }
        gtk_window_present(preview->window);
        return std::nullopt;
      }
      open_window(config::kPreviewWindow, page);
      sync_window_icon(std::string(config::kPreviewWindow.label));
      return std::nullopt;
    });
  }

 private:
  static std::string escaped(const std::string& text) {
    char* escaped = g_uri_escape_string(text.c_str(), nullptr, FALSE);
    std::string result = escaped;
    g_free(escaped);
    return result;
  }

  static bool has_session(std::string_view uri, const std::string& session) {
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
};

}  // namespace

WindowService& gtk_windows() {
  static GtkWindowService service;
  return service;
}

}  // namespace vintra::host
