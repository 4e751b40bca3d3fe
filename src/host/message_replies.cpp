#include "host/message_replies.h"

#include <cstring>

#include "host/host.h"

namespace vintra::host {

void return_reply_now(WebKitScriptMessageReply* reply, JSCContext* context, const Reply& answer) {
  JSCValue* value = nullptr;
  if (answer.kind == Reply::Kind::Json) {
    value = jsc_value_new_from_json(context, answer.data.c_str());
  } else if (answer.kind == Reply::Kind::Bytes) {
    value = jsc_value_new_typed_array(context, JSC_TYPED_ARRAY_UINT8, answer.data.size());
    gsize length = 0;
    void* data = jsc_value_typed_array_get_data(value, &length);
    if (length > 0) std::memcpy(data, answer.data.data(), length);
  }
  if (value != nullptr) {
    webkit_script_message_reply_return_value(reply, value);
    g_object_unref(value);
  } else {
    webkit_script_message_reply_return_error_message(
        reply, answer.kind == Reply::Kind::Failure ? answer.data.c_str() : "Unreadable answer");
  }
}

void return_reply_later(WebKitScriptMessageReply* reply, const std::string& window_label, Reply answer) {
  HostWindow* window = the_host().find_label(window_label);
  if (answer.kind == Reply::Kind::Failure || window == nullptr) {
    // A text needs no script context.
    if (answer.kind == Reply::Kind::Failure) webkit_script_message_reply_return_error_message(reply, answer.data.c_str());
    webkit_script_message_reply_unref(reply);
    return;
  }
  struct Late {
    WebKitScriptMessageReply* reply;
    Reply answer;
  };
  webkit_web_view_evaluate_javascript(
      window->view, "null", -1, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Late> late(static_cast<Late*>(data));
        JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
        if (value != nullptr) {
          return_reply_now(late->reply, jsc_value_get_context(value), late->answer);
          g_object_unref(value);
        } else {
          webkit_script_message_reply_return_error_message(late->reply, "The page went away before its answer");
        }
        webkit_script_message_reply_unref(late->reply);
      },
      new Late{reply, std::move(answer)});
}

}  // namespace vintra::host
