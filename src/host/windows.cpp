// The program's windows: each a GTK window around one web view showing one
// of our pages, from opening to the moment the last one goes.
#include <algorithm>

#include "host/host.h"
#include "lib/json_writer.h"
#include "preview/preview.h"

namespace vintra::host {
namespace {

constexpr const char* kCloseRequestScript = "window.dispatchEvent(new Event('vintra:close-requested'))";

void apply_background(GtkWindow* window, WebKitWebView* view) {
  GdkRGBA colour{((config::kBackgroundRgb >> 16) & 0xFF) / 255.0, ((config::kBackgroundRgb >> 8) & 0xFF) / 255.0,
                 (config::kBackgroundRgb & 0xFF) / 255.0, 1.0};
  webkit_web_view_set_background_color(view, &colour);
  GtkCssProvider* css = gtk_css_provider_new();
  gtk_css_provider_load_from_data(css, "window { background-color: #17191E; }", -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(GTK_WIDGET(window)), GTK_STYLE_PROVIDER(css),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(css);
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  // A new page has not asked for close requests yet, nor sent any body.
  if (event != WEBKIT_LOAD_STARTED) return;
  if (HostWindow* window = the_host().find_view(view)) window->page_handles_close = false;
  forget_body_pieces(view, false);
}

void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason, gpointer) {
  // A crashed page can no longer answer a close request; let the user close the window.
  if (HostWindow* window = the_host().find_view(view)) window->page_handles_close = false;
  forget_body_pieces(view, false);
}

// Every event of every program window goes to the listener; test probes are no program windows.
void window_event_listener(const HostWindow& window, WindowEvent event) {
  if (window.foreign_pages_allowed) return;
  close_preview_on_main_destroyed(window.label, event, gtk_windows());
}

gboolean on_delete_event(GtkWidget* widget, GdkEvent*, gpointer) {
  Host& host = the_host();
  for (auto& window : host.windows) {
    if (GTK_WIDGET(window->window) != widget) continue;
    window_event_listener(*window, WindowEvent::CloseRequested);
    if (!window->page_handles_close || host.trusted_sender(window->view) != window.get()) return FALSE;
    webkit_web_view_evaluate_javascript(window->view, kCloseRequestScript, -1, nullptr, nullptr, nullptr, nullptr,
                                        nullptr);
    return TRUE;
  }
  return FALSE;
}

void on_destroy(GtkWidget* widget, gpointer) {
  Host& host = the_host();
  auto gone = std::find_if(host.windows.begin(), host.windows.end(),
                           [&](const auto& window) { return GTK_WIDGET(window->window) == widget; });
  if (gone == host.windows.end()) return;
  std::unique_ptr<HostWindow> window = std::move(*gone);
  host.windows.erase(gone);
  forget_body_pieces(window->view, true);
  g_object_unref(window->content);
  window_event_listener(*window, WindowEvent::Destroyed);
  if (host.windows.empty()) gtk_main_quit();
}

}  // namespace

bool gpu_render_node_present() {
  static const bool present = [] {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
      if (entry.path().filename().string().starts_with("renderD")) return true;
    }
    return false;
  }();
  return present;
}

HostWindow* open_window(const config::WindowConfig& config, const std::string& page, void (*place)(GtkWindow*)) {
  Host& host = the_host();
  auto window = std::make_unique<HostWindow>();
  window->label = config.label;
  window->content = webkit_user_content_manager_new();

  std::string marker = "window.__VINTRA_DESKTOP__ = true; window.__VINTRA_WINDOW_LABEL__ = " +
                       json_string(config.label) + ";";
  std::string own_pages = std::string(config::kAssetOrigin) + "/*";
  const char* allow[] = {own_pages.c_str(), nullptr};
  WebKitUserScript* script =
      webkit_user_script_new(marker.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
  webkit_user_content_manager_add_script(window->content, script);
  webkit_user_script_unref(script);
  connect_message_handlers(*window);
  connect_window_operations(*window);

  window->view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", host.web_context,
                                              "user-content-manager", window->content, nullptr));
  WebKitSettings* settings = webkit_web_view_get_settings(window->view);
  webkit_settings_set_enable_javascript(settings, TRUE);
  // Without a GPU the web view's "accelerated" compositing runs on a software
  // OpenGL (llvmpipe), which measured several times slower than WebKit painting
  // on the CPU itself: first frames of the editor, dialogs and strokes all
  // waited on it.
  if (!gpu_render_node_present()) {
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }
  connect_test_handlers(*window);

  window->window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(window->window, std::string(config.title).c_str());
  gtk_window_set_default_size(window->window, config.width, config.height);
  GdkGeometry geometry{};
  geometry.min_width = config.min_width;
  geometry.min_height = config.min_height;
  gtk_window_set_geometry_hints(window->window, nullptr, &geometry, GDK_HINT_MIN_SIZE);
  if (config.dark_background) apply_background(window->window, window->view);
  gtk_container_add(GTK_CONTAINER(window->window), GTK_WIDGET(window->view));

  apply_navigation_policy(window->view);
  hold_tooltips_after_presses(window->view);
  g_signal_connect(window->view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
  g_signal_connect(window->view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), nullptr);
  g_signal_connect(window->window, "delete-event", G_CALLBACK(on_delete_event), nullptr);
  g_signal_connect(window->window, "destroy", G_CALLBACK(on_destroy), nullptr);

  HostWindow* opened = window.get();
  host.windows.push_back(std::move(window));
  webkit_web_view_load_uri(opened->view, page_address(page).c_str());
  if (place != nullptr) place(opened->window);
  gtk_widget_show_all(GTK_WIDGET(opened->window));
  return opened;
}

}  // namespace vintra::host
