// The "ipc" message channel: JSON command calls posted by a page, the
// fallback for a page whose ipc:// request could not be made.
#include <cstring>
#include <optional>

#include "host/call_command.h"
#include "host/host.h"
#include "host/js_values.h"

namespace vintra::host {
namespace {

void return_reply(WebKitScriptMessageReply* handle, JSCContext* context, const Reply& reply) {
  JSCValue* value = nullptr;
  if (reply.kind == Reply::Kind::Json) {
    value = jsc_value_new_from_json(context, reply.data.c_str());
  } else if (reply.kind == Reply::Kind::Bytes) {
    value = jsc_value_new_typed_array(context, JSC_TYPED_ARRAY_UINT8, reply.data.size());
    gsize length = 0;
    void* data = jsc_value_typed_array_get_data(value, &length);
    if (length > 0) std::memcpy(data, reply.data.data(), length);
  }
  if (value != nullptr) {
    webkit_script_message_reply_return_value(handle, value);
    g_object_unref(value);
  } else {
    webkit_script_message_reply_return_error_message(
        handle, reply.kind == Reply::Kind::Failure ? reply.data.c_str() : "Unreadable answer");
  }
}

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
  auto* context = JSC_CONTEXT(g_object_ref(jsc_value_get_context(message)));
  call_command(std::move(request), reply_on_main([handle, context](Reply answer) {
                 return_reply(handle, context, answer);
                 webkit_script_message_reply_unref(handle);
                 release_context_later(context);
               }));
  return TRUE;
}

}  // namespace

void connect_message_handlers(HostWindow& window) {
  webkit_user_content_manager_register_script_message_handler_with_reply(window.content, "ipc", nullptr);
  g_signal_connect(window.content, "script-message-with-reply-received::ipc", G_CALLBACK(on_ipc_message), nullptr);
}

}  // namespace vintra::host
