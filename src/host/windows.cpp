// Windows, their web views, what a page may do with its own window, and the
// window icons.
#include <algorithm>
#include <string_view>

#include "host/host.h"
#include "host/js_values.h"
#include "host/main_thread.h"
#include "lib/grants.h"
#include "lib/json_writer.h"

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

// Only our own pages may be shown: links, scripts and dropped files that
// would leave the asset origin are refused, and pages never open windows.
gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  HostWindow* window = the_host().find_view(view);
  bool allowed = uri != nullptr && (is_own_page(uri) || (window != nullptr && window->foreign_pages_allowed));
  if (allowed) {
    webkit_policy_decision_use(decision);
  } else {
    webkit_policy_decision_ignore(decision);
  }
  return TRUE;
}

GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  // A new page has not asked for close requests yet.
  if (event != WEBKIT_LOAD_STARTED) return;
  if (HostWindow* window = the_host().find_view(view)) window->page_handles_close = false;
}

void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason, gpointer) {
  // A crashed page can no longer answer a close request; let the user close the window.
  if (HostWindow* window = the_host().find_view(view)) window->page_handles_close = false;
}

gboolean on_delete_event(GtkWidget* widget, GdkEvent*, gpointer) {
  Host& host = the_host();
  for (auto& window : host.windows) {
    if (GTK_WIDGET(window->window) != widget) continue;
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
  g_object_unref(window->content);
  if (window->label == config::kMainWindow.label && !window->foreign_pages_allowed) {
    // The preview belongs to the editor; it goes without a close request.
    if (HostWindow* preview = host.find_label(config::kPreviewWindow.label)) {
      gtk_widget_destroy(GTK_WIDGET(preview->window));
    }
  }
  if (host.windows.empty()) gtk_main_quit();
}

// ---- the page's own window --------------------------------------------------

std::optional<bool> bool_property(JSCValue* message, const char* name) {
  if (!jsc_value_is_object(message)) return std::nullopt;
  JSCValue* value = jsc_value_object_get_property(message, name);
  std::optional<bool> flag;
  if (jsc_value_is_boolean(value)) flag = jsc_value_to_boolean(value);
  g_object_unref(value);
  return flag;
}

std::string operation_name(std::string_view operation, JSCValue* message) {
  if (operation == "setTitle") return "window.set_title";
  if (operation == "destroy") return "window.destroy";
  if (operation == "setAlwaysOnTop") return "window.set_always_on_top";
  if (operation == "listenCloseRequested") {
    return bool_property(message, "listen").value_or(false) ? "event.listen" : "event.unlisten";
  }
  return "window." + std::string(operation.substr(0, 64));
}

gboolean destroy_later(gpointer data) {
  gtk_widget_destroy(GTK_WIDGET(data));
  g_object_unref(data);
  return G_SOURCE_REMOVE;
}

void reply_null(WebKitScriptMessageReply* reply, JSCValue* message) {
  JSCValue* null_value = jsc_value_new_null(jsc_value_get_context(message));
  webkit_script_message_reply_return_value(reply, null_value);
  g_object_unref(null_value);
}

gboolean on_window_message(WebKitUserContentManager* content, JSCValue* message, WebKitScriptMessageReply* reply,
                           gpointer) {
  Host& host = the_host();
  HostWindow* window = host.find_content(content);
  if (window == nullptr || host.trusted_sender(window->view) != window) {
    webkit_script_message_reply_return_error_message(reply, "This page may not use window operations");
    return TRUE;
  }
  std::string operation = operation_name(string_property(message, "operation").value_or(""), message);
  if (!is_granted(operation, window->label)) {
    webkit_script_message_reply_return_error_message(reply, refusal_text(operation).c_str());
    return TRUE;
  }
  if (operation == "window.set_title") {
    auto title = string_property(message, "title");
    if (!title) {
      webkit_script_message_reply_return_error_message(reply, "Invalid window title");
      return TRUE;
    }
    gtk_window_set_title(window->window, title->c_str());
  } else if (operation == "window.set_always_on_top") {
    auto on_top = bool_property(message, "onTop");
    if (!on_top) {
      webkit_script_message_reply_return_error_message(reply, "Invalid always-on-top flag");
      return TRUE;
    }
    gtk_window_set_keep_above(window->window, *on_top);
  } else if (operation == "window.destroy") {
    // Answer first; the page goes with its window.
    g_idle_add(destroy_later, g_object_ref(window->window));
  } else if (operation == "event.listen" || operation == "event.unlisten") {
    window->page_handles_close = operation == "event.listen";
  }
  reply_null(reply, message);
  return TRUE;
}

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

std::string page_address(std::string_view page) { return std::string(config::kAssetOrigin) + "/" + std::string(page); }

bool is_own_page(std::string_view uri) {
  std::string_view origin = config::kAssetOrigin;
  if (uri.substr(0, origin.size()) != origin) return false;
  return uri.size() == origin.size() || uri[origin.size()] == '/';
}

HostWindow* open_window(const config::WindowConfig& config, const std::string& page) {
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
  webkit_user_content_manager_register_script_message_handler_with_reply(window->content, "window", nullptr);
  g_signal_connect(window->content, "script-message-with-reply-received::window", G_CALLBACK(on_window_message),
                   nullptr);

  window->view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", host.web_context,
                                              "user-content-manager", window->content, nullptr));
  WebKitSettings* settings = webkit_web_view_get_settings(window->view);
  webkit_settings_set_enable_javascript(settings, TRUE);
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

  g_signal_connect(window->view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
  g_signal_connect(window->view, "create", G_CALLBACK(on_create), nullptr);
  g_signal_connect(window->view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
  g_signal_connect(window->view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), nullptr);
  g_signal_connect(window->window, "delete-event", G_CALLBACK(on_delete_event), nullptr);
  g_signal_connect(window->window, "destroy", G_CALLBACK(on_destroy), nullptr);

  HostWindow* opened = window.get();
  host.windows.push_back(std::move(window));
  webkit_web_view_load_uri(opened->view, page_address(page).c_str());
  gtk_widget_show_all(GTK_WIDGET(opened->window));
  return opened;
}

void set_default_icon(const DecodedIcon& icon) {
  auto* pixels = static_cast<guchar*>(g_memdup2(icon.rgba.data(), icon.rgba.size()));
  GdkPixbuf* full = gdk_pixbuf_new_from_data(
      pixels, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon.width), static_cast<int>(icon.height),
      static_cast<int>(icon.width) * 4, [](guchar* data, gpointer) { g_free(data); }, nullptr);
  GList* sizes = nullptr;
  for (int side : {16, 24, 32, 48, 64, 128}) {
    sizes = g_list_append(sizes, gdk_pixbuf_scale_simple(full, side, side, GDK_INTERP_BILINEAR));
  }
  sizes = g_list_append(sizes, full);
  gtk_window_set_default_icon_list(sizes);
  g_list_free_full(sizes, g_object_unref);
}

void sync_window_icon(const std::string& label) {
  post_to_main([label] {
    HostWindow* window = the_host().find_label(label);
    if (window == nullptr) return;
    GList* icons = gtk_window_get_default_icon_list();
    if (icons == nullptr) return;
    gtk_window_set_icon_list(window->window, icons);
    g_list_free(icons);
  });
}

WindowService& gtk_windows() {
  static GtkWindowService service;
  return service;
}

}  // namespace vintra::host
