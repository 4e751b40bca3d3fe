// The command channel's shared vocabulary: what the host hands the dispatcher
// for one page call, and the one answer that goes back.
//
// The host layer (src/host) turns each ipc:// request into a `Request` and a
// `ReplyHandle`; the dispatcher (src/lib/dispatcher.*) and the command code never
// see GTK or WebKit. A `ReplyHandle` may be called from any thread, exactly once;
// the host finishes the web request on the main thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vintra {

// The longest bodies the channel carries: raw bodies hold project texts and
// exports, JSON bodies pixel arguments written as arrays of numbers. A longer
// body reaches its command one byte past the limit, the rest unread, so that
// the command refuses it by size and never takes it for the whole body.
inline constexpr std::size_t kMaxRawBodyBytes = 67'108'864;
inline constexpr std::size_t kMaxJsonBodyBytes = 268'435'456;
// The answer to named arguments over their limit.
inline constexpr std::string_view kBodyOverLimitText = "Invalid project payload";

struct Request {
  std::string command;
  // Label of the calling window ("main" or "animation-preview").
  std::string window_label;
  // True when the page sent a raw byte body; false when the body is the JSON
  // text of the named-argument object.
  bool raw_body = false;
  std::string body;
  // The call's x-kadro-* headers, whatever its body: names in lower case,
  // values exactly as received (bytes).
  std::vector<std::pair<std::string, std::string>> headers;

  // The value of a header as text: present and made only of visible ASCII
  // (32..126) and tabs; anything else counts as absent.
  std::optional<std::string_view> header_text(std::string_view name) const;
};

struct Reply {
  enum class Kind { Json, Bytes, Failure };
  Kind kind = Kind::Json;
  // Json: compact JSON text; Bytes: the raw answer; Failure: the failure text.
  std::string data;

  static Reply json(std::string text) { return {Kind::Json, std::move(text)}; }
  static Reply bytes(std::string raw) { return {Kind::Bytes, std::move(raw)}; }
  static Reply failure(std::string text) { return {Kind::Failure, std::move(text)}; }
  static Reply null() { return {Kind::Json, "null"}; }
};

using ReplyHandle = std::function<void(Reply)>;

}  // namespace vintra
