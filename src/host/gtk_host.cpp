#include "host/gtk_host.h"

#include <glib/gstdio.h>

#include "host/host.h"
#include "host/main_thread.h"

namespace vintra::host {
namespace {

std::filesystem::path application_data_dir() {
  return std::filesystem::path(g_get_user_data_dir()) / std::string(config::kIdentifier);
}

WebKitWebContext* make_web_context(const std::filesystem::path& data_dir) {
  std::string web_data = (data_dir / "webview").string();
  std::string web_cache = (std::filesystem::path(g_get_user_cache_dir()) / std::string(config::kIdentifier)).string();
  // A persistent store keeps browser storage (settings, palettes) across runs.
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new("base-data-directory", web_data.c_str(),
                                                                    "base-cache-directory", web_cache.c_str(), nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  register_asset_scheme(context);
  register_ipc_scheme(context);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, std::string(config::kAssetScheme).c_str());
  webkit_security_manager_register_uri_scheme_as_secure(security, std::string(config::kIpcScheme).c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, std::string(config::kIpcScheme).c_str());
  return context;
}

gboolean setup_step(gpointer) {
  // The main window exists by now; it takes the brand icon as its own.
  sync_window_icon(std::string(config::kMainWindow.label));
  return G_SOURCE_REMOVE;
}

class GtkDesktopHost final : public DesktopHost {
 public:
  std::optional<std::string> prepare(int& argc, char**& argv) override {
    mark_main_thread();
    if (auto error = take_test_arguments(argc, argv)) return error;
    if (!gpu_render_node_present()) {
      // The web views then draw without OpenGL (see open_window), yet GDK
      // would load the software OpenGL (LLVM and all) while opening the
      // display, and WebKit again for its DMA-BUF renderer: some 40 ms each
      // before the page could start. Both are told not to; the web processes
      // inherit the second. A value the user set stays.
      g_setenv("GDK_GL", "disable", FALSE);
      g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE);
    }
    if (!gtk_init_check(&argc, &argv)) return std::string("cannot open the display");
    return std::nullopt;
  }

  std::variant<int, std::string> run(AppContext context, const CommandTable& commands, AppState& state) override {
    Host& host = the_host();
    host.context = std::move(context);
    set_default_icon(host.context.default_icon);
    host.data_dir = application_data_dir();
    if (g_mkdir_with_parents(host.data_dir.c_str(), 0700) != 0) {
      return "cannot create the data folder " + host.data_dir.string();
    }
    host.web_context = make_web_context(host.data_dir);
    host.command_table = commands;
    add_test_commands(host.command_table);
    host.commands.state = &state;
    host.commands.services = HostServices{&gtk_dialogs(), &gtk_clipboard(), &gtk_windows(), host.data_dir};

    HostWindow* main_window = open_window(config::kMainWindow, std::string(config::kMainWindow.page));
    install_test_hooks(*main_window);
    g_idle_add(setup_step, nullptr);
    gtk_main();
    return 0;
  }
};

}  // namespace

Host& the_host() {
  static Host host;
  return host;
}

HostWindow* Host::find_label(std::string_view label) {
  for (auto& window : windows) {
    if (window->label == label && !window->foreign_pages_allowed) return window.get();
  }
  return nullptr;
}

HostWindow* Host::find_view(WebKitWebView* view) {
  for (auto& window : windows) {
    if (window->view == view) return window.get();
  }
  return nullptr;
}

HostWindow* Host::find_content(WebKitUserContentManager* content) {
  for (auto& window : windows) {
    if (window->content == content) return window.get();
  }
  return nullptr;
}

HostWindow* Host::trusted_sender(WebKitWebView* view) {
  HostWindow* window = find_view(view);
  if (window == nullptr) return nullptr;
  const char* uri = webkit_web_view_get_uri(view);
  return uri != nullptr && is_own_page(uri) ? window : nullptr;
}

DesktopHost& gtk_desktop_host() {
  static GtkDesktopHost host;
  return host;
}

}  // namespace vintra::host
