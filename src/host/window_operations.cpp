// What a page may do with its own window: set its title, close itself after
// its close request, stay on top, and listen for close requests. Every
// operation is checked against the window's grants.
#include "host/host.h"
#include "host/js_values.h"
#include "lib/grants.h"

namespace vintra::host {
namespace {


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

}  // namespace

void connect_window_operations(HostWindow& window) {
  webkit_user_content_manager_register_script_message_handler_with_reply(window.content, "window", nullptr);
  g_signal_connect(window.content, "script-message-with-reply-received::window", G_CALLBACK(on_window_message),
                   nullptr);
}

}  // namespace vintra::host
