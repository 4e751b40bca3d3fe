// ipc://localhost/<command>: page calls to the program's commands.
#include <libsoup/soup.h>

#include <charconv>

#include "host/call_command.h"
#include "host/host.h"
#include "host/main_thread.h"
#include "host/request_body.h"
#include "host/responses.h"
#include "lib/front_end.h"

namespace vintra::host {
namespace {

constexpr std::string_view kKadroHeaderPrefix = "x-kadro-";

HeaderList cors_headers() { return {{"Access-Control-Allow-Origin", std::string(config::kAssetOrigin)}}; }

void finish_reply(WebKitURISchemeRequest* request, Reply reply) {
  switch (reply.kind) {
    case Reply::Kind::Json:
      finish_request(request, 200, "application/json", std::move(reply.data), cors_headers());
      break;
    case Reply::Kind::Bytes:
      finish_request(request, 200, "application/octet-stream", std::move(reply.data), cors_headers());
      break;
    case Reply::Kind::Failure:
      finish_request(request, 400, "text/plain; charset=utf-8", std::move(reply.data), cors_headers());
      break;
  }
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

// The body length a page may state in the address ("?bytes=<n>"), so that a
// large body is read into one buffer of its size; 0 when it states none. Only
// a hint: the body is read to its end whatever it says.
std::size_t stated_body_length(std::string_view uri) {
  std::size_t query = uri.find('?');
  if (query == std::string_view::npos) return 0;
  std::string_view rest = uri.substr(query + 1);
  rest = rest.substr(0, rest.find('#'));
  constexpr std::string_view kKey = "bytes=";
  if (rest.substr(0, kKey.size()) != kKey) return 0;
  rest.remove_prefix(kKey.size());
  std::size_t value = 0;
  auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
  return error == std::errc() && end == rest.data() + rest.size() ? value : 0;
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
  if (uri.substr(0, prefix.size()) != prefix) {
    finish_request(request, 404, "text/plain; charset=utf-8", "Commands are called at " + std::string(config::kIpcOrigin),
                   cors_headers());
    return;
  }
  if (method != "POST") {
    finish_request(request, 405, "text/plain; charset=utf-8", "Commands are called with POST", cors_headers());
    return;
  }

  Request call;
  std::string_view path = uri.substr(prefix.size());
  call.command = percent_decode(path.substr(0, path.find_first_of("?#")));
  call.window_label = window->label;
  call.raw_body = !is_json_body(headers);
  std::size_t limit = call.raw_body ? kMaxRawBodyBytes : kMaxJsonBodyBytes;
  // Every body carries its headers: a command checks them in its own order,
  // and a raw-body command called with named arguments refuses the body only
  // after its headers passed.
  if (headers != nullptr) {
    SoupMessageHeadersIter iter;
    soup_message_headers_iter_init(&iter, headers);
    const char* name = nullptr;
    const char* value = nullptr;
    while (soup_message_headers_iter_next(&iter, &name, &value)) {
      std::string key = lower(name);
      if (key.compare(0, kKadroHeaderPrefix.size(), kKadroHeaderPrefix) == 0) {
        call.headers.emplace_back(std::move(key), value);
      }
    }
  }
  g_object_ref(request);
  ReplyHandle reply = reply_on_main([request](Reply answer) {
    finish_reply(request, std::move(answer));
    g_object_unref(request);
  });
  GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
  if (stream == nullptr) {
    call_command(std::move(call), std::move(reply));
    return;
  }
  read_request_body(stream, limit, stated_body_length(uri), [call = std::move(call), reply = std::move(reply)](Result<std::string> body) mutable {
    if (!body) {
      reply(Reply::failure("Unable to read the request body: " + body.error()));
      return;
    }
    call.body = std::move(*body);
    call_command(std::move(call), std::move(reply));
  });
  g_object_unref(stream);
}

}  // namespace

void register_ipc_scheme(WebKitWebContext* context) {
  webkit_web_context_register_uri_scheme(context, std::string(config::kIpcScheme).c_str(), on_ipc_request, nullptr,
                                         nullptr);
}

}  // namespace vintra::host
