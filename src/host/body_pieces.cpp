#include "host/body_pieces.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <vector>

#include "lib/large_buffer.h"

namespace vintra::host {
namespace {

constexpr std::size_t kMaxUploadNameLength = 64;

constexpr std::string_view kInvalidPiece = "Body upload failed: the piece's place is not readable";
constexpr std::string_view kTooLarge = "Body upload failed: the body is larger than any command takes";
constexpr std::string_view kOutOfOrder = "Body upload failed: a piece came out of order or its upload is gone";
constexpr std::string_view kOtherBody = "Body upload failed: the piece belongs to another body";
constexpr std::string_view kEmptyPiece = "Body upload failed: an empty piece";
constexpr std::string_view kPastTheEnd = "Body upload failed: the piece runs past the body's end";
constexpr std::string_view kPageGone = "Body upload failed: the page that sent the piece has gone";

constexpr std::string_view kInvalidAnswerPiece = "Answer download failed: the piece's place is not readable";
constexpr std::string_view kAnswerGone = "Answer download failed: a piece asked out of order or its answer is gone";
constexpr std::string_view kOtherAnswer = "Answer download failed: the piece belongs to another command's answer";
constexpr std::string_view kAnswerPastTheEnd = "Answer download failed: the piece runs past the answer's end";

// The query's values by key; a key given twice is kept twice.
std::vector<std::pair<std::string_view, std::string_view>> query_pairs(std::string_view query) {
  query = query.substr(0, query.find('#'));
  std::vector<std::pair<std::string_view, std::string_view>> pairs;
  while (!query.empty()) {
    std::size_t end = query.find('&');
    std::string_view pair = query.substr(0, end);
    std::size_t equals = pair.find('=');
    if (equals != std::string_view::npos) pairs.emplace_back(pair.substr(0, equals), pair.substr(equals + 1));
    if (end == std::string_view::npos) break;
    query.remove_prefix(end + 1);
  }
  return pairs;
}

// A whole decimal number; false when the text is anything else.
bool read_decimal(std::string_view text, std::size_t& value) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

// The values of the keys a piece's place is made of, in the keys' order; a
// failure when one of them is given twice.
template <std::size_t N>
Result<std::array<std::optional<std::string_view>, N>> place_values(std::string_view query,
                                                                    const std::array<std::string_view, N>& keys,
                                                                    std::string_view invalid) {
  std::array<std::optional<std::string_view>, N> values;
  for (const auto& [key, value] : query_pairs(query)) {
    auto slot = std::find(keys.begin(), keys.end(), key);
    if (slot == keys.end()) continue;
    std::optional<std::string_view>& found = values[slot - keys.begin()];
    if (found) return fail(std::string(invalid));
    found = value;
  }
  return values;
}

// Drops the least recently used of `view`'s entries until fewer than `most` are left.
template <class Entries>
void keep_room(Entries& entries, const void* view, std::size_t most) {
  for (;;) {
    auto oldest = entries.end();
    std::size_t count = 0;
    for (auto it = entries.lower_bound(typename Entries::key_type{view, {}}); it != entries.end() && it->first.view == view;
         ++it) {
      ++count;
      if (oldest == entries.end() || it->second.last_used < oldest->second.last_used) oldest = it;
    }
    if (count < most) return;
    entries.erase(oldest);
  }
}

bool upload_name(std::string_view name) {
  if (name.empty() || name.size() > kMaxUploadNameLength) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_';
  });
}

}  // namespace

std::size_t stated_body_length(std::string_view query) {
  for (const auto& [key, value] : query_pairs(query)) {
    std::size_t length = 0;
    if (key == "bytes") return read_decimal(value, length) ? length : 0;
  }
  return 0;
}

Result<std::optional<AnswerPlace>> answer_place(std::string_view query) {
  constexpr std::array<std::string_view, 3> kKeys = {"answer", "at", "length"};
  auto values = place_values(query, kKeys, kInvalidAnswerPiece);
  if (!values) return std::move(values).failure();
  const auto& [answer, at, length] = *values;
  if (!answer) return std::optional<AnswerPlace>();
  std::size_t number = 0;
  AnswerPlace place;
  if (!at || !length || !read_decimal(*answer, number) || !read_decimal(*at, place.at) ||
      !read_decimal(*length, place.length) || number == 0 || place.length == 0) {
    return fail(std::string(kInvalidAnswerPiece));
  }
  place.answer = number;
  return std::optional<AnswerPlace>(place);
}

bool takes_answer_in_pieces(std::string_view query) {
  for (const auto& [key, value] : query_pairs(query)) {
    if (key == "answer-pieces") return value == "1";
  }
  return false;
}

std::string held_answer_note(std::uint64_t answer, std::size_t length) {
  return "{\"answer\":" + std::to_string(answer) + ",\"length\":" + std::to_string(length) + "}";
}

Result<std::optional<PiecePlace>> piece_place(std::string_view query) {
  constexpr std::array<std::string_view, 3> kKeys = {"upload", "at", "total"};
  auto values = place_values(query, kKeys, kInvalidPiece);
  if (!values) return std::move(values).failure();
  const auto& [upload, at, total] = *values;
  if (!upload) return std::optional<PiecePlace>();
  PiecePlace place;
  if (!upload_name(*upload) || !at || !total || !read_decimal(*at, place.at) || !read_decimal(*total, place.total) ||
      place.total == 0 || place.at >= place.total) {
    return fail(std::string(kInvalidPiece));
  }
  place.upload = *upload;
  return std::optional<PiecePlace>(std::move(place));
}

std::uint64_t BodyPieces::serial(const void* view) {
  auto [found, added] = pages_.try_emplace(view, next_serial_);
  if (added) ++next_serial_;
  return found->second;
}

BodyPieces::Progress BodyPieces::add(const void* view, std::uint64_t page, std::string_view command,
                                     const PiecePlace& place, std::string piece) {
  auto shown = pages_.find(view);
  if (shown == pages_.end() || shown->second != page) return {Progress::Kind::Failed, {}, std::string(kPageGone)};
  Key key{view, place.upload};
  if (place.total > max_total_) return failed(key, std::string(kTooLarge));
  auto found = uploads_.find(key);
  if (found == uploads_.end()) {
    if (place.at != 0) return failed(key, std::string(kOutOfOrder));
    keep_room(uploads_, view, kMaxOpenUploads);
    Upload upload;
    upload.command = command;
    upload.total = place.total;
    upload.body.reserve(place.total);
    prefer_huge_pages(upload.body.data(), upload.body.capacity());
    found = uploads_.emplace(key, std::move(upload)).first;
  } else if (found->second.command != command || found->second.total != place.total) {
    return failed(key, std::string(kOtherBody));
  }
  Upload& upload = found->second;
  if (place.at != upload.body.size()) return failed(key, std::string(kOutOfOrder));
  if (piece.empty()) return failed(key, std::string(kEmptyPiece));
  if (piece.size() > upload.total - upload.body.size()) return failed(key, std::string(kPastTheEnd));
  upload.body.append(piece);
  upload.last_used = ++clock_;
  if (upload.body.size() < upload.total) return {Progress::Kind::Waiting, {}, {}};
  Progress done{Progress::Kind::Complete, std::move(upload.body), {}};
  uploads_.erase(found);
  return done;
}

BodyPieces::Progress BodyPieces::failed(const Key& key, std::string text) {
  uploads_.erase(key);
  return {Progress::Kind::Failed, {}, std::move(text)};
}

void BodyPieces::drop(const void* view, std::uint64_t page, const std::string& upload) {
  auto shown = pages_.find(view);
  if (shown != pages_.end() && shown->second == page) uploads_.erase(Key{view, upload});
}

std::optional<std::uint64_t> BodyPieces::hold_answer(const void* view, std::uint64_t page, std::string_view command,
                                                     std::string& bytes) {
  auto shown = pages_.find(view);
  if (shown == pages_.end() || shown->second != page) return std::nullopt;
  keep_room(answers_, view, kMaxHeldAnswers);
  std::uint64_t number = next_answer_++;
  answers_.emplace(AnswerKey{view, number}, HeldAnswer{std::string(command), std::move(bytes), 0, ++clock_});
  return number;
}

Result<std::string> BodyPieces::answer_piece(const void* view, std::uint64_t page, std::string_view command,
                                             const AnswerPlace& place) {
  AnswerKey key{view, place.answer};
  auto shown = pages_.find(view);
  auto found = answers_.find(key);
  if (shown == pages_.end() || shown->second != page || found == answers_.end()) return answer_failed(key, kAnswerGone);
  HeldAnswer& answer = found->second;
  if (answer.command != command) return answer_failed(key, kOtherAnswer);
  if (place.at != answer.served) return answer_failed(key, kAnswerGone);
  if (place.length > answer.bytes.size() - answer.served) return answer_failed(key, kAnswerPastTheEnd);
  std::string piece = answer.bytes.substr(place.at, place.length);
  answer.served += place.length;
  answer.last_used = ++clock_;
  if (answer.served == answer.bytes.size()) answers_.erase(found);
  return piece;
}

Failure BodyPieces::answer_failed(const AnswerKey& key, std::string_view text) {
  answers_.erase(key);
  return fail(std::string(text));
}

void BodyPieces::forget(const void* view) {
  auto first = uploads_.lower_bound(Key{view, {}});
  auto last = first;
  while (last != uploads_.end() && last->first.view == view) ++last;
  uploads_.erase(first, last);
  auto first_answer = answers_.lower_bound(AnswerKey{view, 0});
  auto last_answer = first_answer;
  while (last_answer != answers_.end() && last_answer->first.view == view) ++last_answer;
  answers_.erase(first_answer, last_answer);
  pages_[view] = next_serial_++;
}

void BodyPieces::view_gone(const void* view) {
  forget(view);
  pages_.erase(view);
}

}  // namespace vintra::host
