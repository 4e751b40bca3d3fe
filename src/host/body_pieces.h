// Large raw bodies in pieces, both ways.
//
// Up: WebKit copies a request's body on the page's own thread when the
// request is sent, and for a body of tens of megabytes that copy alone stopped
// the page for longer than a frame. So the page sends such a body as several
// requests to the same command, each carrying one piece and saying where it
// belongs ("?upload=<id>&at=<offset>&total=<n>"); the host keeps the pieces
// and runs the command once, when the last piece has come, with the whole body
// and the last request's headers. The command sees the same call as if the
// body had come in one request.
//
// Down: WebKit hands an answer to the page in messages of a few kilobytes,
// each handled on the page's thread; tens of megabytes of them queued up
// whenever the page was busy meanwhile, and were then handled in one go, for a
// tenth of a second and more. A page that says it takes answers in pieces
// ("answer-pieces=1") gets a large raw answer as a note of its number and
// length, and asks for it piece by piece ("?answer=<n>&at=<offset>&length=<n>"),
// so no more than a piece is ever on its way.
//
// Main thread only, like everything that reads requests. Knows no WebKit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "lib/channel.h"
#include "lib/result.h"

namespace vintra::host {

// Where a piece belongs, read from the request's address.
struct PiecePlace {
  std::string upload;  // the page's name for the body, unique among its uploads
  std::size_t at = 0;  // offset of the piece in the whole body
  std::size_t total = 0;
};

// The request's place in a pieced body: none when the address names no
// upload; a failure text when it names one badly.
Result<std::optional<PiecePlace>> piece_place(std::string_view query);

// The body length the address states ("bytes=<n>"), 0 when it states none.
std::size_t stated_body_length(std::string_view query);

// Where a piece of a held answer is asked for.
struct AnswerPlace {
  std::uint64_t answer = 0;
  std::size_t at = 0;
  std::size_t length = 0;
};

// The piece of a held answer the address asks for: none when it names no
// answer; a failure text when it names one badly.
Result<std::optional<AnswerPlace>> answer_place(std::string_view query);

// Whether the page takes a large raw answer in pieces ("answer-pieces=1").
bool takes_answer_in_pieces(std::string_view query);

// Raw answers up to this size go whole, as they always do to a page that
// does not take pieces.
inline constexpr std::size_t kWholeAnswerBytes = 4u << 20;

// The note a held answer is announced by: its content type and its text.
inline constexpr std::string_view kHeldAnswerType = "application/vnd.vintra.answer-pieces+json";
std::string held_answer_note(std::uint64_t answer, std::size_t length);

class BodyPieces {
 public:
  // The most uploads one page keeps open at once. The page sends at most a
  // save's and a recovery copy's at the same time; a page that leaves uploads
  // unfinished loses its oldest when it starts one more, so memory stays
  // bounded by this many bodies of the largest size a page. The same holds
  // for the answers a page has not fetched to their end.
  static constexpr std::size_t kMaxOpenUploads = 4;
  static constexpr std::size_t kMaxHeldAnswers = 4;

  struct Progress {
    enum class Kind { Waiting, Complete, Failed };
    Kind kind = Kind::Waiting;
    std::string body;     // Complete: the whole body
    std::string failure;  // Failed: the text the page gets
  };

  explicit BodyPieces(std::size_t max_total = kMaxRawBodyBytes) : max_total_(max_total) {}

  // The number that names the page `view` shows now. It changes whenever
  // `forget` is called for the view, so that a piece still being read when
  // its page went away is refused instead of starting an upload nobody ends.
  std::uint64_t serial(const void* view);

  // Adds one piece of `command`'s body, sent by the page `page` of `view`.
  // Pieces come in order; every failure drops the upload.
  Progress add(const void* view, std::uint64_t page, std::string_view command, const PiecePlace& place,
               std::string piece);

  // A piece whose body could not be read ends its upload, when the page
  // `page` that sent it is still the one `view` shows: a new page may have
  // reused the name since.
  void drop(const void* view, std::uint64_t page, const std::string& upload);

  // Takes `command`'s raw answer from `bytes` and keeps it for the page
  // `page` of `view` to fetch in pieces; answers the number it goes by. When
  // that page has gone, answers none and leaves `bytes` as they are.
  std::optional<std::uint64_t> hold_answer(const void* view, std::uint64_t page, std::string_view command,
                                           std::string& bytes);

  // The piece of a held answer that `place` asks for, in order; the piece that
  // reaches the answer's end lets it go. Every failure drops the answer.
  Result<std::string> answer_piece(const void* view, std::uint64_t page, std::string_view command,
                                   const AnswerPlace& place);

  // The view's page has gone (another page, a crash): its unfinished uploads
  // are dropped. `view_gone` also forgets the view itself.
  void forget(const void* view);
  void view_gone(const void* view);

  std::size_t open_uploads() const { return uploads_.size(); }
  std::size_t held_answers() const { return answers_.size(); }

 private:
  struct Key {
    const void* view;
    std::string upload;
    bool operator<(const Key& other) const {
      return view != other.view ? std::less<const void*>()(view, other.view) : upload < other.upload;
    }
  };
  struct Upload {
    std::string command;
    std::size_t total = 0;
    std::string body;
    std::uint64_t last_used = 0;
  };

  struct HeldAnswer {
    std::string command;
    std::string bytes;
    std::size_t served = 0;
    std::uint64_t last_used = 0;
  };
  struct AnswerKey {
    const void* view;
    std::uint64_t answer;
    bool operator<(const AnswerKey& other) const {
      return view != other.view ? std::less<const void*>()(view, other.view) : answer < other.answer;
    }
  };

  Progress failed(const Key& key, std::string text);
  Failure answer_failed(const AnswerKey& key, std::string_view text);

  std::size_t max_total_;
  std::map<Key, Upload> uploads_;
  std::map<AnswerKey, HeldAnswer> answers_;
  std::uint64_t next_answer_ = 1;
  std::map<const void*, std::uint64_t> pages_;
  std::uint64_t next_serial_ = 1;
  std::uint64_t clock_ = 0;
};

}  // namespace vintra::host
