/*
 * Checks the reading of piece and answer places from request addresses, then drives BodyPieces
 * through whole uploads, faulty ones, pages and views that go away, and the per-page limits on
 * open uploads and held answers. Every piece is sent with the serial the view has at that moment,
 * so it counts as coming from the page the view shows now. Stale serials are taken before `forget`
 * or `view_gone` to stand for pieces and answers that arrive late. Each test sees only what `add`,
 * `answer_piece` and the two counters report, never the maps inside.
 */
#include "host/body_pieces.h"

#include <gtest/gtest.h>

#include <vector>

namespace vintra::host {
namespace {

using Kind = BodyPieces::Progress::Kind;

// An upload name of up to 64 letters, digits, dashes or underscores is read as it stands. A
// percent escape, a missing or repeated key, a zero total, an offset at or past the total, a
// signed, trailing-garbage or overflowing number each make the address unreadable. Text after '#'
// is ignored.
TEST(PiecePlace, ReadsTheUploadFromTheAddressOrRefusesIt) {
  struct Case {
    std::string query;
    bool readable;
    std::optional<PiecePlace> place;
  };
  const Case cases[] = {
      {"", true, std::nullopt},
      {"bytes=10", true, std::nullopt},
      {"at=3&total=9", true, std::nullopt},
      {"bytes=4&upload=u1&at=0&total=9", true, PiecePlace{"u1", 0, 9}},
      {"total=9&at=8&upload=A-b_9", true, PiecePlace{"A-b_9", 8, 9}},
      {"upload=u1&at=0&total=9#at=4", true, PiecePlace{"u1", 0, 9}},
      {"upload=" + std::string(64, 'x') + "&at=0&total=1", true, PiecePlace{std::string(64, 'x'), 0, 1}},
      {"upload=" + std::string(65, 'x') + "&at=0&total=1", false, std::nullopt},
      {"upload=&at=0&total=9", false, std::nullopt},
      {"upload=u%31&at=0&total=9", false, std::nullopt},
      {"upload=u1&total=9", false, std::nullopt},
      {"upload=u1&at=0", false, std::nullopt},
      {"upload=u1&at=0&total=0", false, std::nullopt},
      {"upload=u1&at=9&total=9", false, std::nullopt},
      {"upload=u1&at=-1&total=9", false, std::nullopt},
      {"upload=u1&at=+1&total=9", false, std::nullopt},
      {"upload=u1&at=1x&total=9", false, std::nullopt},
      {"upload=u1&at=0&total=99999999999999999999999", false, std::nullopt},
      {"upload=u1&at=0&at=1&total=9", false, std::nullopt},
      {"upload=u1&upload=u2&at=0&total=9", false, std::nullopt},
  };
  // Whatever rule a query breaks, the page gets the same single failure text, so the loop only
  // compares that one string.
  for (const Case& c : cases) {
    Result<std::optional<PiecePlace>> read = piece_place(c.query);
    ASSERT_EQ(read.ok(), c.readable) << c.query;
    if (!read) {
      EXPECT_EQ(read.error(), "Body upload failed: the piece's place is not readable") << c.query;
      continue;
    }
    // An address without `upload` reads as no place, even when it carries `at` and `total`, as in
    // "at=3&total=9".
    ASSERT_EQ(read->has_value(), c.place.has_value()) << c.query;
    if (!c.place) continue;
    EXPECT_EQ((*read)->upload, c.place->upload) << c.query;
    EXPECT_EQ((*read)->at, c.place->at) << c.query;
    EXPECT_EQ((*read)->total, c.place->total) << c.query;
  }
}

// Only the exact key "bytes" with an unsigned decimal that fits counts. An empty, negative,
// non-numeric or overflowing value falls back to 0, like a missing key.
TEST(StatedBodyLength, IsTheBytesValueWhenItIsAWholeNumber) {
  const std::pair<std::string, std::size_t> cases[] = {
      {"", 0},          {"bytes=12", 12},  {"upload=u&bytes=12&at=0", 12}, {"bytes=12#x", 12},
      {"bytes=", 0},    {"bytes=-1", 0},   {"bytes=many", 0},             {"bytes=99999999999999999999999", 0},
      {"byte=12", 0},   {"bytes12", 0},
  };
  for (const auto& [query, length] : cases) EXPECT_EQ(stated_body_length(query), length) << query;
}

// One piece as a page sends it.
struct Piece {
  std::string command;
  std::string upload;
  std::size_t at;
  std::size_t total;
  std::string bytes;
};

class BodyPiecesTest : public ::testing::Test {
 protected:
  // Asking `serial` on every send makes the piece belong to the view's current page. A test that
  // needs a stale page passes its own serial to `add` instead.
  BodyPieces::Progress send(const Piece& piece, const void* from) {
    return pieces_.add(from, pieces_.serial(from), piece.command, PiecePlace{piece.upload, piece.at, piece.total},
                       piece.bytes);
  }
  BodyPieces::Progress send(const Piece& piece) { return send(piece, &view_); }

  // Passed to BodyPieces as its largest total, so a body stated at 17 bytes is refused before any
  // bytes are kept.
  static constexpr std::size_t kLargest = 16;
  BodyPieces pieces_{kLargest};
  int view_ = 0;
  int other_view_ = 0;
};

// Pieces at 0, 4 and 8 of a total of 10 fill the body in order. Only the third, where 8 + 2
// reaches 10, completes it, and that releases the upload.
TEST_F(BodyPiecesTest, TheLastPieceAnswersTheWholeBody) {
  EXPECT_EQ(send({"save", "u1", 0, 10, "abcd"}).kind, Kind::Waiting);
  EXPECT_EQ(send({"save", "u1", 4, 10, "efgh"}).kind, Kind::Waiting);
  EXPECT_EQ(pieces_.open_uploads(), 1u);
  BodyPieces::Progress done = send({"save", "u1", 8, 10, "ij"});
  EXPECT_EQ(done.kind, Kind::Complete);
  EXPECT_EQ(done.body, "abcdefghij");
  EXPECT_EQ(pieces_.open_uploads(), 0u);
  // The name is free again: a new body under it starts afresh.
  EXPECT_EQ(send({"save", "u1", 0, 2, "xy"}).body, "xy");
}

// Each case names the tail of the failure text; `add` puts "Body upload failed: " before it. A
// refused piece never leaves a partial upload behind, whether or not one was open.
TEST_F(BodyPiecesTest, AFaultySequenceFailsWithItsTextAndDropsTheUpload) {
  struct Case {
    std::string name;
    std::vector<Piece> accepted;
    Piece refused;
    std::string text;
  };
  const Case cases[] = {
      {"a first piece that is not at the start", {}, {"save", "u", 3, 10, "abc"}, "a piece came out of order or its upload is gone"},
      {"a piece skipped", {{"save", "u", 0, 10, "abc"}}, {"save", "u", 6, 10, "ghi"}, "a piece came out of order or its upload is gone"},
      {"a piece sent twice", {{"save", "u", 0, 10, "abc"}}, {"save", "u", 0, 10, "abc"}, "a piece came out of order or its upload is gone"},
      {"a piece that overlaps the one before", {{"save", "u", 0, 10, "abc"}}, {"save", "u", 2, 10, "cde"}, "a piece came out of order or its upload is gone"},
      {"a piece past the end", {{"save", "u", 0, 10, "abc"}}, {"save", "u", 3, 10, "defghijk"}, "the piece runs past the body's end"},
      {"a single piece longer than its total", {}, {"save", "u", 0, 2, "abc"}, "the piece runs past the body's end"},
      {"an empty piece", {{"save", "u", 0, 10, "abc"}}, {"save", "u", 3, 10, ""}, "an empty piece"},
      {"another total", {{"save", "u", 0, 10, "abc"}}, {"save", "u", 3, 11, "def"}, "the piece belongs to another body"},
      {"another command", {{"save", "u", 0, 10, "abc"}}, {"export", "u", 3, 10, "def"}, "the piece belongs to another body"},
      {"a body larger than any command takes", {}, {"save", "u", 0, kLargest + 1, "abc"}, "the body is larger than any command takes"},
  };
  for (const Case& c : cases) {
    // A fresh instance per case keeps one case's dropped upload from changing what the next case
    // finds.
    BodyPieces pieces(kLargest);
    auto send_to = [&](const Piece& piece) {
      return pieces.add(&view_, pieces.serial(&view_), piece.command, PiecePlace{piece.upload, piece.at, piece.total},
                        piece.bytes);
    };
    for (const Piece& piece : c.accepted) ASSERT_EQ(send_to(piece).kind, Kind::Waiting) << c.name;
    BodyPieces::Progress refused = send_to(c.refused);
    EXPECT_EQ(refused.kind, Kind::Failed) << c.name;
    EXPECT_EQ(refused.failure, "Body upload failed: " + c.text) << c.name;
    EXPECT_EQ(pieces.open_uploads(), 0u) << c.name;
    // What follows the refused piece finds nothing to continue.
    if (!c.accepted.empty()) {
      // The piece that would have followed in order: after "abc" at 0 it is at 3. It still fails,
      // because the refusal dropped the upload it would continue.
      Piece next = c.accepted.back();
      next.at += next.bytes.size();
      EXPECT_EQ(send_to(next).kind, Kind::Failed) << c.name;
    }
  }
}

// Uploads are keyed by view and name, so "u" from two views and "w" from one view build three
// separate bodies. They may finish in any order.
TEST_F(BodyPiecesTest, UploadsOfOneNameFromTwoViewsOrTwoNamesStayApart) {
  EXPECT_EQ(send({"save", "u", 0, 4, "ab"}).kind, Kind::Waiting);
  EXPECT_EQ(send({"save", "u", 0, 4, "AB"}, &other_view_).kind, Kind::Waiting);
  EXPECT_EQ(send({"save", "w", 0, 4, "12"}).kind, Kind::Waiting);
  EXPECT_EQ(send({"save", "u", 2, 4, "CD"}, &other_view_).body, "ABCD");
  EXPECT_EQ(send({"save", "w", 2, 4, "34"}).body, "1234");
  EXPECT_EQ(send({"save", "u", 2, 4, "cd"}).body, "abcd");
}

TEST_F(BodyPiecesTest, APageThatGoesTakesItsUploadsAlongAndItsLatePiecesAreRefused) {
  // Taken before `forget`, this serial stands for a page that was still sending when it went away.
  std::uint64_t old_page = pieces_.serial(&view_);
  EXPECT_EQ(send({"save", "u", 0, 4, "ab"}).kind, Kind::Waiting);
  EXPECT_EQ(send({"save", "u", 0, 4, "AB"}, &other_view_).kind, Kind::Waiting);
  pieces_.forget(&view_);
  EXPECT_EQ(pieces_.open_uploads(), 1u);
  // A piece read while its page went away opens nothing, first piece or not.
  for (std::size_t at : {0u, 2u}) {
    BodyPieces::Progress late = pieces_.add(&view_, old_page, "save", PiecePlace{"v", at, 4}, "cd");
    EXPECT_EQ(late.kind, Kind::Failed);
    EXPECT_EQ(late.failure, "Body upload failed: the page that sent the piece has gone");
    EXPECT_EQ(pieces_.open_uploads(), 1u);
  }
  // The view's new page starts with nothing.
  EXPECT_EQ(send({"save", "u", 2, 4, "cd"}).kind, Kind::Failed);
  // A view that is gone refuses its pages' pieces, also when its address is taken again.
  std::uint64_t other_page = pieces_.serial(&other_view_);
  pieces_.view_gone(&other_view_);
  EXPECT_EQ(pieces_.open_uploads(), 0u);
  // After `view_gone`, the old serial stays refused. Asking again hands out a different number, so
  // a new view at the same address cannot pass for the old one.
  EXPECT_EQ(pieces_.add(&other_view_, other_page, "save", PiecePlace{"u", 2, 4}, "CD").kind, Kind::Failed);
  EXPECT_NE(pieces_.serial(&other_view_), other_page);
}

TEST_F(BodyPiecesTest, AnUploadWhosePieceCouldNotBeReadIsDroppedAtOnce) {
  EXPECT_EQ(send({"save", "u", 0, 6, "ab"}).kind, Kind::Waiting);
  // `drop` is given the current serial, so it ends the upload at once. The next piece in order
  // then fails.
  pieces_.drop(&view_, pieces_.serial(&view_), "u");
  EXPECT_EQ(pieces_.open_uploads(), 0u);
  EXPECT_EQ(send({"save", "u", 2, 6, "cd"}).kind, Kind::Failed);
}

TEST_F(BodyPiecesTest, AnUnreadablePieceOfAGonePageLeavesTheNewPagesUploadOfTheSameName) {
  std::uint64_t old_page = pieces_.serial(&view_);
  EXPECT_EQ(send({"save", "u", 0, 6, "ab"}).kind, Kind::Waiting);
  pieces_.forget(&view_);
  // The new page counts its uploads from the start again.
  EXPECT_EQ(send({"save", "u", 0, 6, "AB"}).kind, Kind::Waiting);
  // The stale serial no longer matches the view's page, so this drop leaves the new page's "u"
  // alone. That upload later completes as "ABCDEF".
  pieces_.drop(&view_, old_page, "u");
  EXPECT_EQ(pieces_.open_uploads(), 1u);
  EXPECT_EQ(send({"save", "u", 2, 6, "CDEF"}).body, "ABCDEF");
}

// The limit is counted per view. The other view's upload brings the total to five without evicting
// anything from `view_`. Starting "new" evicts u1, the upload touched longest ago, and the count
// stays at five. u0 completes from "ab", "c" and "d", which shows it survived.
TEST_F(BodyPiecesTest, OneUploadMoreThanAPageKeepsOpenDropsItsLeastRecentlyUsed) {
  const std::size_t most = BodyPieces::kMaxOpenUploads;
  for (std::size_t i = 0; i < most; ++i) ASSERT_EQ(send({"save", "u" + std::to_string(i), 0, 4, "ab"}).kind, Kind::Waiting);
  // u0 was the first to start, but has just moved on: u1 is the one least recently used.
  ASSERT_EQ(send({"save", "u0", 2, 4, "c"}).kind, Kind::Waiting);
  EXPECT_EQ(send({"save", "u0", 0, 4, "ab"}, &other_view_).kind, Kind::Waiting);
  EXPECT_EQ(pieces_.open_uploads(), most + 1);
  EXPECT_EQ(send({"save", "new", 0, 4, "ab"}).kind, Kind::Waiting);
  EXPECT_EQ(pieces_.open_uploads(), most + 1);
  EXPECT_EQ(send({"save", "u1", 2, 4, "cd"}).kind, Kind::Failed);
  EXPECT_EQ(send({"save", "u0", 3, 4, "d"}).body, "abcd");
  EXPECT_EQ(send({"save", "u2", 2, 4, "cd"}).body, "abcd");
  EXPECT_EQ(send({"save", "new", 2, 4, "cd"}).body, "abcd");
}

// Answer number 0 and length 0 are refused, as are missing, repeated or non-numeric keys. A query
// that names no answer, such as one that only says "answer-pieces=1", reads as none.
TEST(AnswerPlace, ReadsThePieceAskedForOrRefusesIt) {
  struct Case {
    std::string query;
    bool readable;
    std::optional<AnswerPlace> place;
  };
  const Case cases[] = {
      {"", true, std::nullopt},
      {"answer-pieces=1", true, std::nullopt},
      {"answer=7&at=0&length=4", true, AnswerPlace{7, 0, 4}},
      {"length=4&at=12&answer=7#x", true, AnswerPlace{7, 12, 4}},
      {"answer=0&at=0&length=4", false, std::nullopt},
      {"answer=7&at=0&length=0", false, std::nullopt},
      {"answer=7&length=4", false, std::nullopt},
      {"answer=7&at=0", false, std::nullopt},
      {"answer=x&at=0&length=4", false, std::nullopt},
      {"answer=7&at=-1&length=4", false, std::nullopt},
      {"answer=7&answer=8&at=0&length=4", false, std::nullopt},
  };
  for (const Case& c : cases) {
    Result<std::optional<AnswerPlace>> read = answer_place(c.query);
    ASSERT_EQ(read.ok(), c.readable) << c.query;
    if (!read) {
      EXPECT_EQ(read.error(), "Answer download failed: the piece's place is not readable") << c.query;
      continue;
    }
    ASSERT_EQ(read->has_value(), c.place.has_value()) << c.query;
    if (!c.place) continue;
    EXPECT_EQ((*read)->answer, c.place->answer) << c.query;
    EXPECT_EQ((*read)->at, c.place->at) << c.query;
    EXPECT_EQ((*read)->length, c.place->length) << c.query;
  }
  // Only the value "1" counts. "answer-pieces=0" and a bare key without a value both mean whole
  // answers.
  for (const auto& [query, takes] : std::vector<std::pair<std::string, bool>>{
           {"answer-pieces=1", true}, {"bytes=3&answer-pieces=1", true}, {"answer-pieces=0", false}, {"", false}, {"answer-pieces", false}}) {
    EXPECT_EQ(takes_answer_in_pieces(query), takes) << query;
  }
  // The note is compact JSON: the answer's number, then its length.
  EXPECT_EQ(held_answer_note(7, 12), R"({"answer":7,"length":12})");
}

class HeldAnswersTest : public BodyPiecesTest {
 protected:
  // `hold_answer` moves the bytes out of the caller's string, so an empty string afterwards shows
  // they were taken. If nothing is held, 0 comes back, a number `answer_place` never accepts.
  std::uint64_t hold(std::string bytes, const void* from, std::string_view command = "open") {
    std::optional<std::uint64_t> held = pieces_.hold_answer(from, pieces_.serial(from), command, bytes);
    EXPECT_TRUE(held.has_value());
    EXPECT_TRUE(bytes.empty());
    return held.value_or(0);
  }
  Result<std::string> fetch(std::uint64_t answer, std::size_t at, std::size_t length, const void* from,
                            std::string_view command = "open") {
    return pieces_.answer_piece(from, pieces_.serial(from), command, AnswerPlace{answer, at, length});
  }
};

// Pieces 0..4, 4..8 and 8..10 of a 10-byte answer. The last one reaches the end and frees the
// answer, so a repeat request fails. The next answer held gets a new number rather than reusing
// the freed one.
TEST_F(HeldAnswersTest, AreFetchedInOrderAndLetGoAtTheirEnd) {
  std::uint64_t answer = hold("abcdefghij", &view_);
  EXPECT_EQ(*fetch(answer, 0, 4, &view_), "abcd");
  EXPECT_EQ(*fetch(answer, 4, 4, &view_), "efgh");
  EXPECT_EQ(pieces_.held_answers(), 1u);
  EXPECT_EQ(*fetch(answer, 8, 2, &view_), "ij");
  EXPECT_EQ(pieces_.held_answers(), 0u);
  EXPECT_FALSE(fetch(answer, 0, 4, &view_).ok());
  EXPECT_NE(hold("x", &view_), answer);
}

TEST_F(HeldAnswersTest, AFaultyRequestFailsWithItsTextAndDropsTheAnswer) {
  struct Case {
    std::string name;
    std::size_t at;
    std::size_t length;
    bool other_view;
    std::string command;
    std::string text;
  };
  const Case cases[] = {
      {"a piece asked out of order", 4, 4, false, "open", "a piece asked out of order or its answer is gone"},
      {"a piece past the end", 0, 11, false, "open", "the piece runs past the answer's end"},
      {"another command", 0, 4, false, "export", "the piece belongs to another command's answer"},
  };
  // Each case holds a fresh answer, because every refused request drops the one it named.
  // `held_answers` must be 0 after each refusal.
  for (const Case& c : cases) {
    std::uint64_t answer = hold("abcdefghij", &view_);
    Result<std::string> refused = fetch(answer, c.at, c.length, &view_, c.command);
    ASSERT_FALSE(refused.ok()) << c.name;
    EXPECT_EQ(refused.error(), "Answer download failed: " + c.text) << c.name;
    EXPECT_EQ(pieces_.held_answers(), 0u) << c.name;
  }
  // Another view cannot fetch a page's answer, nor does its asking drop it.
  std::uint64_t answer = hold("abcdefghij", &view_);
  // A different view asking for the answer is refused but leaves it in place. The owning page can
  // then fetch all 10 bytes in one piece.
  EXPECT_FALSE(fetch(answer, 0, 4, &other_view_).ok());
  EXPECT_EQ(*fetch(answer, 0, 10, &view_), "abcdefghij");
}

TEST_F(HeldAnswersTest, APageThatGoesTakesItsAnswersAlongAndAGonePageGetsNoneHeld) {
  std::uint64_t old_page = pieces_.serial(&view_);
  std::uint64_t answer = hold("abcd", &view_);
  hold("ABCD", &other_view_);
  // Only `view_`'s answer goes. The other view's answer stays held until `view_gone`.
  pieces_.forget(&view_);
  EXPECT_EQ(pieces_.held_answers(), 1u);
  EXPECT_FALSE(fetch(answer, 0, 4, &view_).ok());
  // An answer that comes after its page went is not held; its bytes stay with the caller.
  std::string late = "late";
  EXPECT_FALSE(pieces_.hold_answer(&view_, old_page, "open", late).has_value());
  EXPECT_EQ(late, "late");
  pieces_.view_gone(&other_view_);
  EXPECT_EQ(pieces_.held_answers(), 0u);
}

// As with uploads, the limit is counted per view. After answers[0] is fetched from, answers[1] is
// the one fetched longest ago, and the fifth hold from `view_` evicts it. answers[0] then goes on
// from offset 1, where its first fetch stopped.
TEST_F(HeldAnswersTest, OneMoreThanAPageHoldsLetsItsLeastRecentlyFetchedGo) {
  std::vector<std::uint64_t> answers;
  for (std::size_t i = 0; i < BodyPieces::kMaxHeldAnswers; ++i) answers.push_back(hold("abcd", &view_));
  // The first was held first, but has just been fetched from: the second is the one least recently used.
  ASSERT_TRUE(fetch(answers[0], 0, 1, &view_).ok());
  hold("abcd", &other_view_);
  std::uint64_t newest = hold("abcd", &view_);
  EXPECT_EQ(pieces_.held_answers(), BodyPieces::kMaxHeldAnswers + 1);
  EXPECT_FALSE(fetch(answers[1], 0, 4, &view_).ok());
  EXPECT_EQ(*fetch(answers[0], 1, 3, &view_), "bcd");
  EXPECT_EQ(*fetch(newest, 0, 4, &view_), "abcd");
}

}  // namespace
}  // namespace vintra::host
