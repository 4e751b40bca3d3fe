// The "ipc" message channel: JSON command calls posted by a page, the
// fallback for a page whose ipc:// request could not be made.
#include <optional>

#include "host/call_command.h"
#include "host/host.h"
#include "host/message_replies.h"

namespace vintra::host {
namespace {

std::optional<std::string> message_text(JSCValue* message, const char* name) {
  if (!jsc_value_is_object(message)) return std::nullopt;
  JSCValue* value = jsc_value_object_get_property(message, name);
  std::optional<std::string> text;
  if (jsc_value_is_string(value)) {
    char* raw = jsc_value_to_string(value);
    text = raw;
    g_free(raw);
  } else if (jsc_value_is_object(value)) {
    char* json = jsc_value_to_json(value, 0);
    if (json != nullptr) text = json;
    g_free(json);
  }
  g_object_unref(value);
  return text;
}

gboolean on_ipc_message(WebKitUserContentManager* content, JSCValue* message, WebKitScriptMessageReply* reply,
                        gpointer) {
  Host& host = the_host();
  HostWindow* window = host.find_content(content);
  if (window == nullptr || host.trusted_sender(window->view) != window) {
    webkit_script_message_reply_return_error_message(reply, "This page may not call commands");
    return TRUE;
  }
  Request request;
  request.command = message_text(message, "command").value_or("");
  request.window_label = window->label;
  request.raw_body = false;
  request.body = message_text(message, "args").value_or("{}");
  WebKitScriptMessageReply* handle = webkit_script_message_reply_ref(reply);
  call_command(std::move(request), reply_on_main([handle, label = window->label](Reply answer) {
                 return_reply_later(handle, label, std::move(answer));
               }));
  return TRUE;
}

}  // namespace

void connect_message_handlers(HostWindow& window) {
  webkit_user_content_manager_register_script_message_handler_with_reply(window.content, "ipc", nullptr);
  g_signal_connect(window.content, "script-message-with-reply-received::ipc", G_CALLBACK(on_ipc_message), nullptr);
}

}  // namespace vintra::host
