// ipc://localhost/<command>: page calls to the program's commands.
#include <libsoup/soup.h>

#include "host/body_pieces.h"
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

BodyPieces& body_pieces() {
  static BodyPieces pieces;
  return pieces;
}

// One piece of a body sent in pieces: kept until the last one has come, which
// then runs the command with the whole body. Earlier pieces are answered null,
// which the page does not read; a piece refused drops its upload and answers
// its failure text.
void take_piece(Request call, ReplyHandle reply, const void* view, std::uint64_t page, const PiecePlace& place,
                std::string piece) {
  BodyPieces::Progress progress = body_pieces().add(view, page, call.command, place, std::move(piece));
  switch (progress.kind) {
    case BodyPieces::Progress::Kind::Waiting:
      reply(Reply::null());
      break;
    case BodyPieces::Progress::Kind::Failed:
      reply(Reply::failure(std::move(progress.failure)));
      break;
    case BodyPieces::Progress::Kind::Complete:
      call.body = std::move(progress.body);
      call_command(std::move(call), std::move(reply));
      break;
  }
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
  std::size_t query_start = path.find('?');
  std::string_view query = query_start == std::string_view::npos ? std::string_view() : path.substr(query_start + 1);
  call.command = percent_decode(path.substr(0, path.find_first_of("?#")));
  call.window_label = window->label;
  call.raw_body = !is_json_body(headers);
  Result<std::optional<PiecePlace>> piece = piece_place(query);
  if (!piece || (*piece && !call.raw_body)) {
    finish_request(request, 400, "text/plain; charset=utf-8",
                   piece ? "Body upload failed: only raw bodies travel in pieces" : piece.error(), cors_headers());
    return;
  }
  // A piece of an answer held for this page runs no command.
  Result<std::optional<AnswerPlace>> answer_piece = answer_place(query);
  if (!answer_piece || (*answer_piece && *piece)) {
    finish_request(request, 400, "text/plain; charset=utf-8",
                   answer_piece ? "Answer download failed: a request either sends a piece or fetches one"
                                : answer_piece.error(),
                   cors_headers());
    return;
  }
  if (*answer_piece) {
    Result<std::string> bytes =
        body_pieces().answer_piece(view, body_pieces().serial(view), call.command, **answer_piece);
    if (bytes) {
      finish_request(request, 200, "application/octet-stream", std::move(*bytes), cors_headers());
    } else {
      finish_request(request, 400, "text/plain; charset=utf-8", bytes.error(), cors_headers());
    }
    return;
  }
  std::size_t limit = call.raw_body ? kMaxRawBodyBytes : kMaxJsonBodyBytes;
  // A piece may be no longer than what its body still lacks; one byte past
  // that tells it runs past the end.
  if (*piece) limit = (*piece)->total - (*piece)->at;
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
  ReplyHandle reply = reply_on_main([request, view, page = body_pieces().serial(view), command = call.command,
                                    in_pieces = takes_answer_in_pieces(query)](Reply answer) {
    std::size_t length = answer.data.size();
    std::optional<std::uint64_t> held;
    if (in_pieces && answer.kind == Reply::Kind::Bytes && length > kWholeAnswerBytes) {
      held = body_pieces().hold_answer(view, page, command, answer.data);
    }
    if (held) {
      finish_request(request, 200, kHeldAnswerType, held_answer_note(*held, length), cors_headers());
    } else {
      finish_reply(request, std::move(answer));
    }
    g_object_unref(request);
  });
  GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
  if (stream == nullptr) {
    if (*piece) {
      take_piece(std::move(call), std::move(reply), view, body_pieces().serial(view), **piece, {});
    } else {
      call_command(std::move(call), std::move(reply));
    }
    return;
  }
  read_request_body(stream, limit, stated_body_length(query),
                    [call = std::move(call), reply = std::move(reply), place = std::move(*piece), view,
                     page = body_pieces().serial(view)](Result<std::string> body) mutable {
                      if (!body) {
                        if (place) body_pieces().drop(view, page, place->upload);
                        reply(Reply::failure("Unable to read the request body: " + body.error()));
                        return;
                      }
                      if (place) {
                        take_piece(std::move(call), std::move(reply), view, page, *place, std::move(*body));
                        return;
                      }
                      call.body = std::move(*body);
                      call_command(std::move(call), std::move(reply));
                    });
  g_object_unref(stream);
}

}  // namespace

void forget_body_pieces(WebKitWebView* view, bool view_gone) {
  if (view_gone) {
    body_pieces().view_gone(view);
  } else {
    body_pieces().forget(view);
  }
}

void register_ipc_scheme(WebKitWebContext* context) {
  webkit_web_context_register_uri_scheme(context, std::string(config::kIpcScheme).c_str(), on_ipc_request, nullptr,
                                         nullptr);
}

}  // namespace vintra::host
