// ipc://localhost/<command> — page calls to the program's commands — and the
// "ipc" message channel the page falls back to for JSON calls.
#include <libsoup/soup.h>

#include <atomic>
#include <cstring>
#include <exception>

#include "host/host.h"
#include "host/main_thread.h"
#include "host/responses.h"
#include "lib/dispatcher.h"
#include "lib/front_end.h"

namespace vintra::host {
namespace {

// Raw bodies past the largest command limit are cut one byte over it, so the
// command still refuses them by size without the host holding the rest.
constexpr std::size_t kRawBodyLimit = 64u * 1024 * 1024 + 1;
// Pixel arguments travel as JSON arrays of numbers and run to about 70 MB.
constexpr std::size_t kJsonBodyLimit = 256u * 1024 * 1024;
constexpr std::string_view kKadroHeaderPrefix = "x-kadro-";

HeaderList cors_headers() { return {{"Access-Control-Allow-Origin", std::string(config::kAssetOrigin)}}; }

void finish_reply(WebKitURISchemeRequest* request, const Reply& reply) {
  switch (reply.kind) {
    case Reply::Kind::Json:
      finish_request(request, 200, "application/json", reply.data, cors_headers());
      break;
    case Reply::Kind::Bytes:
      finish_request(request, 200, "application/octet-stream", reply.data, cors_headers());
      break;
    case Reply::Kind::Failure:
      finish_request(request, 400, "text/plain; charset=utf-8", reply.data, cors_headers());
      break;
  }
}

// One page call in flight. Answers at most once; a call that is dropped
// unanswered still settles the page's promise.
class PendingRequest {
 public:
  explicit PendingRequest(WebKitURISchemeRequest* request)
      : request_(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request))) {}
  PendingRequest(const PendingRequest&) = delete;
  PendingRequest& operator=(const PendingRequest&) = delete;
  ~PendingRequest() {
    if (!answered_.load()) answer(Reply::failure("The command ended without an answer"));
    WebKitURISchemeRequest* request = request_;
    post_to_main([request] { g_object_unref(request); });
  }

  void answer(Reply reply) {
    if (answered_.exchange(true)) return;
    WebKitURISchemeRequest* request = WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request_));
    post_to_main([request, reply = std::move(reply)] {
      finish_reply(request, reply);
      g_object_unref(request);
    });
  }

 private:
  WebKitURISchemeRequest* request_;
  std::atomic<bool> answered_{false};
};

class PendingMessage {
 public:
  PendingMessage(WebKitScriptMessageReply* reply, JSCContext* context)
      : reply_(webkit_script_message_reply_ref(reply)), context_(JSC_CONTEXT(g_object_ref(context))) {}
  PendingMessage(const PendingMessage&) = delete;
  PendingMessage& operator=(const PendingMessage&) = delete;
  ~PendingMessage() {
    if (!answered_.load()) answer(Reply::failure("The command ended without an answer"));
    WebKitScriptMessageReply* reply = reply_;
    JSCContext* context = context_;
    post_to_main([reply, context] {
      webkit_script_message_reply_unref(reply);
      g_object_unref(context);
    });
  }

  void answer(Reply reply) {
    if (answered_.exchange(true)) return;
    WebKitScriptMessageReply* handle = webkit_script_message_reply_ref(reply_);
    JSCContext* context = JSC_CONTEXT(g_object_ref(context_));
    post_to_main([handle, context, reply = std::move(reply)] {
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
      webkit_script_message_reply_unref(handle);
      g_object_unref(context);
    });
  }

 private:
  WebKitScriptMessageReply* reply_;
  JSCContext* context_;
  std::atomic<bool> answered_{false};
};

void dispatch(Request request, ReplyHandle reply) {
  std::string name = request.command;
  ReplyHandle not_found = reply;
  bool handled = false;
  try {
    handled = invoke_handler(std::move(request), std::move(reply), the_host().command_table, the_host().commands);
  } catch (const std::exception& failure) {
    not_found(Reply::failure(failure.what()));
    return;
  }
  if (!handled) not_found(Reply::failure("Command " + name + " not found"));
}

struct BodyRead {
  GInputStream* stream = nullptr;
  std::size_t limit = 0;
  Request request;
  std::shared_ptr<PendingRequest> pending;
};

void read_body_on_pool(GTask* task, gpointer, gpointer data, GCancellable*) {
  auto* job = static_cast<BodyRead*>(data);
  std::string& body = job->request.body;
  constexpr std::size_t kChunk = 1 << 20;
  while (body.size() < job->limit) {
    std::size_t old_size = body.size();
    std::size_t want = std::min(kChunk, job->limit - old_size);
    body.resize(old_size + want);
    gsize got = 0;
    GError* error = nullptr;
    gboolean ok = g_input_stream_read_all(job->stream, body.data() + old_size, want, &got, nullptr, &error);
    body.resize(old_size + got);
    if (!ok) {
      g_task_return_error(task, error);
      return;
    }
    if (got < want) break;
  }
  g_task_return_boolean(task, TRUE);
}

// A small body is normally all there when the request arrives: take it on the
// spot. Only a body that is not all there yet, or a large one, waits on the pool.
bool read_whole_body_now(BodyRead& job) {
  constexpr std::size_t kInlineLimit = 256 * 1024;
  constexpr std::size_t kChunk = 64 * 1024;
  if (!G_IS_POLLABLE_INPUT_STREAM(job.stream) ||
      !g_pollable_input_stream_can_poll(G_POLLABLE_INPUT_STREAM(job.stream))) {
    return false;
  }
  std::string& body = job.request.body;
  while (body.size() < std::min(job.limit, kInlineLimit)) {
    std::size_t old_size = body.size();
    body.resize(old_size + std::min(kChunk, job.limit - old_size));
    GError* error = nullptr;
    gssize got = g_pollable_input_stream_read_nonblocking(G_POLLABLE_INPUT_STREAM(job.stream), body.data() + old_size,
                                                          body.size() - old_size, nullptr, &error);
    // Would block, or failed: the pool's blocking read takes over from here (and reports a failure).
    if (got < 0) {
      g_error_free(error);
      body.resize(old_size);
      return false;
    }
    body.resize(old_size + static_cast<std::size_t>(got));
    if (got == 0) return true;
  }
  return false;
}

void body_read(GObject*, GAsyncResult* result, gpointer data) {
  auto* job = static_cast<BodyRead*>(data);
  // The task may be finalized on the pool thread that read the body, so
  // nothing of WebKit's is left for it to release: the stream wraps the
  // request's form data, whose reference count is not thread-safe, and its
  // last unref off the main thread corrupts WebKit's heap.
  g_clear_object(&job->stream);
  GError* error = nullptr;
  bool ok = g_task_propagate_boolean(G_TASK(result), &error);
  std::shared_ptr<PendingRequest> pending = std::move(job->pending);
  if (!ok) {
    pending->answer(Reply::failure(std::string("Unable to read the request body: ") + error->message));
    g_error_free(error);
    return;
  }
  dispatch(std::move(job->request), [pending](Reply reply) { pending->answer(std::move(reply)); });
}

std::string lower(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = g_ascii_tolower(c);
  return result;
}

bool is_json_body(SoupMessageHeaders* headers) {
  const char* type = headers ? soup_message_headers_get_one(headers, "Content-Type") : nullptr;
  if (type == nullptr) return false;
  std::string_view media(type);
  media = media.substr(0, media.find(';'));
  while (!media.empty() && media.back() == ' ') media.remove_suffix(1);
  return lower(media) == "application/json";
}

void on_ipc_request(WebKitURISchemeRequest* request, gpointer) {
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  HostWindow* window = view ? the_host().trusted_sender(view) : nullptr;
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  const char* origin = headers ? soup_message_headers_get_one(headers, "Origin") : nullptr;
  if (window == nullptr || (origin != nullptr && std::string_view(origin) != config::kAssetOrigin)) {
    finish_request(request, 403, "text/plain; charset=utf-8", "This page may not call commands", {});
    return;
  }
  std::string_view method = webkit_uri_scheme_request_get_http_method(request);
  if (method == "OPTIONS") {
    HeaderList allowed = cors_headers();
    allowed.emplace_back("Access-Control-Allow-Methods", "POST");
    allowed.emplace_back("Access-Control-Allow-Headers", "*");
    finish_request(request, 204, "", "", allowed);
    return;
  }
  std::string_view uri = webkit_uri_scheme_request_get_uri(request);
  std::string prefix = std::string(config::kIpcOrigin) + "/";
  if (method != "POST" || uri.substr(0, prefix.size()) != prefix) {
    finish_request(request, 405, "text/plain; charset=utf-8", "Commands are called with POST", cors_headers());
    return;
  }

  auto* job = new BodyRead;
  std::string_view path = uri.substr(prefix.size());
  job->request.command = percent_decode(path.substr(0, path.find_first_of("?#")));
  job->request.window_label = window->label;
  job->request.raw_body = !is_json_body(headers);
  job->limit = job->request.raw_body ? kRawBodyLimit : kJsonBodyLimit;
  if (job->request.raw_body && headers != nullptr) {
    SoupMessageHeadersIter iter;
    soup_message_headers_iter_init(&iter, headers);
    const char* name = nullptr;
    const char* value = nullptr;
    while (soup_message_headers_iter_next(&iter, &name, &value)) {
      std::string key = lower(name);
      if (key.compare(0, kKadroHeaderPrefix.size(), kKadroHeaderPrefix) == 0) {
        job->request.headers.emplace_back(std::move(key), value);
      }
    }
  }
  job->pending = std::make_shared<PendingRequest>(request);
  job->stream = webkit_uri_scheme_request_get_http_body(request);
  if (job->stream == nullptr) {
    std::shared_ptr<PendingRequest> pending = job->pending;
    Request call = std::move(job->request);
    delete job;
    dispatch(std::move(call), [pending](Reply reply) { pending->answer(std::move(reply)); });
    return;
  }
  if (read_whole_body_now(*job)) {
    std::shared_ptr<PendingRequest> pending = job->pending;
    Request call = std::move(job->request);
    g_object_unref(job->stream);
    delete job;
    dispatch(std::move(call), [pending](Reply reply) { pending->answer(std::move(reply)); });
    return;
  }
  GTask* task = g_task_new(nullptr, nullptr, body_read, job);
  g_task_set_task_data(task, job, [](gpointer data) {
    auto* finished = static_cast<BodyRead*>(data);
    // Released by body_read on the main thread, which always runs.
    g_warn_if_fail(finished->stream == nullptr);
    delete finished;
  });
  g_task_run_in_thread(task, read_body_on_pool);
  g_object_unref(task);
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
  auto pending = std::make_shared<PendingMessage>(reply, jsc_value_get_context(message));
  dispatch(std::move(request), [pending](Reply answer) { pending->answer(std::move(answer)); });
  return TRUE;
}

}  // namespace

void register_ipc_scheme(WebKitWebContext* context) {
  webkit_web_context_register_uri_scheme(context, std::string(config::kIpcScheme).c_str(), on_ipc_request, nullptr,
                                         nullptr);
}

void connect_message_handlers(HostWindow& window) {
  webkit_user_content_manager_register_script_message_handler_with_reply(window.content, "ipc", nullptr);
  g_signal_connect(window.content, "script-message-with-reply-received::ipc", G_CALLBACK(on_ipc_message), nullptr);
}

}  // namespace vintra::host
