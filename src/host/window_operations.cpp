// What a page may do with its own window: set its title, close itself after
// its close request, stay on top (and ask whether it is), and listen for
// close requests. Every operation is checked against the window's grants.
#include "host/host.h"
#include "host/js_values.h"
#include "host/message_replies.h"
#include "lib/grants.h"

namespace vintra::host {

// What the window manager says in the window's _NET_WM_STATE (GDK's own
// window state does not follow "above" on X11). False where nobody keeps that
// property, so without a window manager a window is never on top.
bool window_kept_above(GtkWindow* window) {
  GdkWindow* shown = gtk_widget_get_window(GTK_WIDGET(window));
  if (shown == nullptr) return false;
  GdkAtom type = nullptr;
  gint format = 0, length = 0;
  guchar* data = nullptr;
  if (!gdk_property_get(shown, gdk_atom_intern_static_string("_NET_WM_STATE"), gdk_atom_intern_static_string("ATOM"),
                        0, G_MAXLONG, FALSE, &type, &format, &length, &data)) {
    return false;
  }
  const GdkAtom above = gdk_atom_intern_static_string("_NET_WM_STATE_ABOVE");
  const auto* atoms = reinterpret_cast<const GdkAtom*>(data);
  bool found = false;
  for (gint i = 0; data != nullptr && i < length / static_cast<gint>(sizeof(GdkAtom)); ++i) found = found || atoms[i] == above;
  g_free(data);
  return found;
}

namespace {

// How long the window system gets to confirm a change of always-on-top. A
// window manager answers within a frame or two; without one (or with one that
// ignores the hint) nothing ever answers, and the page must hear that rather
// than show a pin that does nothing.
constexpr guint kKeepAboveConfirmMs = 2000;
constexpr const char* kKeepAboveIgnored = "The window system did not change always-on-top";

// One setAlwaysOnTop call waiting for the window system's word.
struct KeepAboveWait {
  GtkWindow* window;  // a reference of its own: the window may go meanwhile
  std::string label;
  WebKitScriptMessageReply* reply;
  bool wanted;
  gulong handler = 0;
  guint timer = 0;
};

void finish_keep_above(KeepAboveWait* wait, bool confirmed) {
  g_signal_handler_disconnect(wait->window, wait->handler);
  if (wait->timer != 0) g_source_remove(wait->timer);
  return_reply_later(wait->reply, wait->label,
                     confirmed ? Reply::null() : Reply::failure(kKeepAboveIgnored));
  g_object_unref(wait->window);
  delete wait;
}

gboolean on_property_notify(GtkWidget*, GdkEventProperty* event, gpointer data) {
  auto* wait = static_cast<KeepAboveWait*>(data);
  if (event->atom == gdk_atom_intern_static_string("_NET_WM_STATE") && window_kept_above(wait->window) == wait->wanted) {
    finish_keep_above(wait, true);
  }
  return FALSE;
}

gboolean on_keep_above_silence(gpointer data) {
  auto* wait = static_cast<KeepAboveWait*>(data);
  wait->timer = 0;
  finish_keep_above(wait, false);
  return G_SOURCE_REMOVE;
}

// Asks for the change and answers once the window system has made it.
void set_keep_above(HostWindow& window, bool on_top, WebKitScriptMessageReply* reply) {
  gtk_window_set_keep_above(window.window, on_top);
  if (window_kept_above(window.window) == on_top) {
    return_reply_later(webkit_script_message_reply_ref(reply), window.label, Reply::null());
    return;
  }
  // The window manager answers by changing the window's _NET_WM_STATE.
  if (GdkWindow* shown = gtk_widget_get_window(GTK_WIDGET(window.window))) {
    gdk_window_set_events(shown, static_cast<GdkEventMask>(gdk_window_get_events(shown) | GDK_PROPERTY_CHANGE_MASK));
  }
  auto* wait = new KeepAboveWait{GTK_WINDOW(g_object_ref(window.window)), window.label,
                                 webkit_script_message_reply_ref(reply), on_top};
  wait->handler = g_signal_connect(window.window, "property-notify-event", G_CALLBACK(on_property_notify), wait);
  wait->timer = g_timeout_add(kKeepAboveConfirmMs, on_keep_above_silence, wait);
}


std::string operation_name(std::string_view operation, JSCValue* message) {
  if (operation == "setTitle") return "window.set_title";
  if (operation == "destroy") return "window.destroy";
  if (operation == "setAlwaysOnTop") return "window.set_always_on_top";
  if (operation == "isAlwaysOnTop") return "window.is_always_on_top";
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
    set_keep_above(*window, *on_top, reply);
    return TRUE;
  } else if (operation == "window.is_always_on_top") {
    JSCValue* answer = jsc_value_new_boolean(jsc_value_get_context(message), window_kept_above(window->window));
    webkit_script_message_reply_return_value(reply, answer);
    g_object_unref(answer);
    return TRUE;
  } else if (operation == "window.destroy") {
    // Answer first; the page goes with its window.
    g_idle_add(destroy_later, g_object_ref(window->window));
  } else if (operation == "event.listen" || operation == "event.unlisten") {
    window->page_handles_close = operation == "event.listen";
  }
  reply_null(reply, message);
  return TRUE;
}

}  // namespace

void connect_window_operations(HostWindow& window) {
  webkit_user_content_manager_register_script_message_handler_with_reply(window.content, "window", nullptr);
  g_signal_connect(window.content, "script-message-with-reply-received::window", G_CALLBACK(on_window_message),
                   nullptr);
}

}  // namespace vintra::host
