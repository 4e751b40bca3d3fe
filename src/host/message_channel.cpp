// The "ipc" message channel: JSON command calls posted by a page, the
// fallback for a page whose ipc:// request could not be made.
#include <optional>

#include "host/call_command.h"
#include "host/host.h"
#include "host/js_values.h"
#include "host/message_replies.h"

namespace vintra::host {
namespace {

gboolean on_ipc_message(WebKitUserContentManager* content, JSCValue* message, WebKitScriptMessageReply* reply,
                        gpointer) {
  Host& host = the_host();
  HostWindow* window = host.find_content(content);
  if (window == nullptr || host.trusted_sender(window->view) != window) {
    webkit_script_message_reply_return_error_message(reply, "This page may not call commands");
    return TRUE;
  }
  Request request;
  request.command = text_or_json_property(message, "command").value_or("");
  request.window_label = window->label;
  request.raw_body = false;
  request.body = text_or_json_property(message, "args").value_or("{}");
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
