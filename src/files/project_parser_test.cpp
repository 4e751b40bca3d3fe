/*
 * Checks the native project reader against fixtures and generated texts, comparing each answer as
 * "ok" or the exact failure text. Fixtures are read from VINTRA_SOURCE_DIR; most other texts come
 * from write_sample_project, varied one field at a time. The copied, in-place, owned and
 * ProjectTextBuffer paths are held to the same answers, including when stray bytes lie past the
 * text's end. Other tests cover the pool of warm readers across threads and idle release, the
 * exact wording and line/column of JSON failures, the format's limits at their edges, and that
 * hostile texts get a short failure text.
 */
#include "files/project_parser.h"

#include <gtest/gtest.h>
#include <simdjson.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "files/project_text_samples.h"

namespace vintra {
namespace {

// EXPECT rather than ASSERT because a fatal gtest assertion cannot return a value; a missing
// fixture is reported and yields an empty text, which then fails on its own answer.
std::string read_fixture(const std::string& name) {
  std::ifstream file(std::string(VINTRA_SOURCE_DIR) + "/tests/fixtures/projects/" + name, std::ios::binary);
  EXPECT_TRUE(file) << name;
  std::stringstream content;
  content << file.rdbuf();
  return content.str();
}

// Builds `times` copies of `piece`; used to make escapes or multi-byte characters reach a length
// limit exactly.
std::string repeat(std::string_view piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

// Folds a parse into one string so a single EXPECT_EQ compares acceptance and failure wording
// together.
std::string answer_of(const ProjectParse& parsed) { return parsed.ok() ? "ok" : parsed.error; }

// One row of the shared manifest: the fixture file, the answer the native reader must give ("ok"
// or its exact failure text), and a description shown on mismatch.
struct CorpusCase {
  std::string file;
  std::string native;
  std::string what;
};

// padded_string copies the manifest with the padding simdjson needs; each entry must hold "file",
// "native" and "what" as strings, else value() fails the test.
std::vector<CorpusCase> load_corpus() {
  simdjson::dom::parser parser;
  simdjson::padded_string manifest(read_fixture("cases.json"));
  std::vector<CorpusCase> cases;
  for (simdjson::dom::object entry : parser.parse(manifest).get_array()) {
    cases.push_back({std::string(entry["file"].get_string().value()),
                     std::string(entry["native"].get_string().value()),
                     std::string(entry["what"].get_string().value())});
  }
  return cases;
}

// Every shared fixture answers what the manifest says the native reader answers,
// whether the text is copied or read in place.
TEST(ProjectParser, AnswersTheSharedCorpusAsItsManifestSays) {
  std::vector<CorpusCase> cases = load_corpus();
  // Guards against a truncated or empty manifest letting the loop pass without checking anything.
  ASSERT_GT(cases.size(), 100u);
  for (const CorpusCase& c : cases) {
    std::string text = read_fixture(c.file);
    EXPECT_EQ(answer_of(parse_project(text)), c.native) << c.file << ": " << c.what;
    // A separate copy so the in-place read can be compared byte for byte with the original
    // afterwards.
    std::string owned = text;
    EXPECT_EQ(answer_of(parse_project_in_place(owned)), c.native) << c.file << " (in place)";
    EXPECT_EQ(owned, text) << c.file << ": reading in place must not change the text";
  }
}

// Texts written by the page's own writer from random documents (regenerated
// by tests/roundtrip/write-page-projects.sh): a save is refused unless the
// native reader accepts what the page writes.
TEST(ProjectParser, AcceptsEveryTextThePageWriterProduced) {
  // One project text per line, so getline yields each text whole; a text containing a raw newline
  // would be split.
  std::ifstream file(std::string(VINTRA_SOURCE_DIR) + "/tests/fixtures/page-written-projects.txt", std::ios::binary);
  ASSERT_TRUE(file);
  std::string line;
  int count = 0;
  while (std::getline(file, line)) {
    ++count;
    // Only the first 300 bytes are quoted so a failure on a multi-megabyte line stays readable.
    EXPECT_EQ(answer_of(parse_project(line)), "ok") << "line " << count << ": " << line.substr(0, 300);
  }
  // At least 100 lines, so a missing or emptied file cannot pass silently.
  EXPECT_GE(count, 100);
}

TEST(ProjectParser, SummarisesAnAcceptedProject) {
  ProjectParse parsed = parse_project(read_fixture("v5-full.vintra"));
  ASSERT_TRUE(parsed.ok()) << parsed.error;
  EXPECT_EQ(parsed.project->version, 5u);
  EXPECT_EQ(parsed.project->name, "Walk cycle");
  EXPECT_EQ(parsed.project->width, 2u);
  EXPECT_EQ(parsed.project->height, 1u);
  EXPECT_EQ(parsed.project->layer_count, 4u);
  EXPECT_EQ(parsed.project->frame_count, 3u);
  EXPECT_EQ(parsed.project->tag_count, 2u);

  // A version-1 project has no layers or frames, so both counts must come back as 0 rather than
  // being left unset by accident.
  ProjectParse v1 = parse_project(read_fixture("v1-valid.vintra"));
  ASSERT_TRUE(v1.ok()) << v1.error;
  EXPECT_EQ(v1.project->version, 1u);
  EXPECT_EQ(v1.project->layer_count, 0u);
  EXPECT_EQ(v1.project->frame_count, 0u);
}

TEST(ProjectParser, ValidationAnswersTheNameOrTheParseFailure) {
  SampleProject walk;
  walk.name = "Walk";
  ProjectNameCheck ok = validate_project_text(write_sample_project(walk));
  ASSERT_TRUE(ok.ok()) << ok.error;
  EXPECT_EQ(*ok.name, "Walk");

  // Escapes in the name come back decoded; a lone surrogate as U+FFFD.
  walk.name = "W\\u00e4lk \\ud83d\\ude00\\n";
  EXPECT_EQ(validate_project_text(write_sample_project(walk)).name, "W\xC3\xA4lk \xF0\x9F\x98\x80\n");
  walk.name = "a\\ud800\\udc00\\ude00b\\ud83d";
  // A valid pair becomes one character, while the stray low surrogate after it and the unpaired
  // high surrogate at the end each become U+FFFD.
  EXPECT_EQ(validate_project_text(write_sample_project(walk)).name, "a\xF0\x90\x80\x80\xEF\xBF\xBD" "b\xEF\xBF\xBD");

  std::string broken = read_fixture("layer-duplicate-id.vintra");
  ProjectNameCheck refused = validate_project_text(broken);
  EXPECT_FALSE(refused.ok());
  // Validation must give parse_project's failure text unchanged, not a wording of its own.
  EXPECT_EQ(refused.error, parse_project(broken).error);
  EXPECT_EQ(validate_project_text_in_place(broken).error, "Invalid layer");
}

TEST(ProjectParser, SizeLimitIsCheckedBeforeParsing) {
  // White space after the value is allowed, so a valid project padded to the
  // limit is accepted; one byte more is refused before any JSON is read.
  std::string text = write_sample_project({});
  // The limit counts bytes of the whole text, trailing white space included; padding to exactly
  // kMaxProjectBytes is still accepted.
  text.resize(kMaxProjectBytes, ' ');
  EXPECT_EQ(answer_of(parse_project(text)), "ok");
  text.push_back(' ');
  EXPECT_EQ(answer_of(parse_project(text)), "Project exceeds the size limit");
  EXPECT_EQ(answer_of(parse_project_in_place(text)), "Project exceeds the size limit");

  // One byte over the limit of pure nesting is refused by size, before the JSON reader sees the
  // brackets.
  std::string garbage(kMaxProjectBytes + 1, '[');
  EXPECT_EQ(answer_of(parse_project(garbage)), "Project exceeds the size limit");
}

TEST(ProjectParser, ReadsInPlaceWithoutMovingATextThatHasRoomToSpare) {
  std::string text = write_sample_project({});
  // Reserving the padding means no growth is needed, so the data pointer must stay where it was.
  text.reserve(text.size() + kProjectTextPadding);
  const char* before = text.data();
  EXPECT_TRUE(parse_project_in_place(text).ok());
  EXPECT_EQ(text.data(), before);
}

struct LimitCase {
  const char* what;
  SampleProject project;
  const char* answer;
};

// A default sample with only its dimensions and counts set, for the limit cases.
SampleProject sized(uint32_t width, uint32_t height, uint32_t layers, uint32_t frames) {
  SampleProject p;
  p.width = width;
  p.height = height;
  p.layers = layers;
  p.frames = frames;
  return p;
}

// With units = 128 the prefix is 127 'i' and the sample adds "0", giving a 128-unit id.
SampleProject with_layer_id_length(std::size_t units) {
  SampleProject p;
  // The sample appends the layer index ("0") to the prefix.
  p.layer_id_prefix = std::string(units - 1, 'i');
  return p;
}

// The sample appends the layer index ("0") to the prefix.
SampleProject with_layer_id_prefix(std::string prefix) {
  SampleProject p;
  p.layer_id_prefix = std::move(prefix);
  return p;
}

SampleProject with_tag_name(std::string name) {
  SampleProject p;
  p.tag_name = std::move(name);
  return p;
}

// The JSON reader looks at the byte after a text that ends in a closing brace
// and holds an unclosed bracket: whatever an earlier text or the string's
// spare room left there must not change the answer.
TEST(ProjectParser, AnswersDoNotDependOnWhatLayPastTheText) {
  // Seven bytes with an unclosed bracket; the expected answer is taken from a fresh parse and only
  // its start is pinned.
  const std::string broken = "{\"a\":[}";
  const std::string answer = answer_of(parse_project(broken));
  ASSERT_EQ(answer.substr(0, 19), "unknown field `a`, ");

  // Seven spaces then braces: the first brace, at column 8, is a syntax error, and this longer
  // text leaves braces in the warm buffer right after where `broken` will end.
  EXPECT_EQ(answer_of(parse_project(std::string(broken.size(), ' ') + "}}}}}}}}")), "syntax error at line 1 column 8");
  EXPECT_EQ(answer_of(parse_project(broken)), answer) << "copied after a longer text";

  // Eight braces are written after the text, then truncate hides them, so they sit just past the
  // end the reader is given.
  ProjectTextBuffer buffer(broken.size() + 8);
  std::memcpy(buffer.data(), broken.data(), broken.size());
  std::memset(buffer.data() + broken.size(), '}', 8);
  buffer.truncate(broken.size());
  EXPECT_EQ(answer_of(buffer.parse()), answer) << "filled buffer";

  // Writing the braces and then shrinking keeps the capacity, so the string's spare room past the
  // text holds the longer string's bytes.
  for (const bool owned : {false, true}) {
    std::string text = broken + std::string(kProjectTextPadding, '}');
    text.resize(broken.size());
    EXPECT_EQ(answer_of(owned ? parse_owned_project(text) : parse_project_in_place(text)), answer) << owned;
    // Neither path may leave the padding it used visible in the string's content.
    EXPECT_EQ(text, broken);
  }
}

// A caller that only needs the answer: the text is read where it lies when it
// has room to spare, else copied, and never moved or changed either way.
TEST(ProjectParser, ReadsAnOwnedTextWithoutGrowingIt) {
  for (const bool roomy : {false, true}) {
    std::string text = write_sample_project({});
    // shrink_to_fit is non-binding; the assertion below confirms each case really has or lacks the
    // padding room.
    text.shrink_to_fit();
    if (roomy) text.reserve(text.size() + kProjectTextPadding);
    // Precondition of the loop: `roomy` must match whether capacity exceeds size by at least
    // kProjectTextPadding.
    ASSERT_EQ(text.capacity() - text.size() >= kProjectTextPadding, roomy);
    const std::string before = text;
    const char* data = text.data();
    const std::size_t capacity = text.capacity();
    EXPECT_EQ(answer_of(parse_owned_project(text)), "ok") << roomy;
    EXPECT_EQ(validate_owned_project_text(text).name, "a") << roomy;
    EXPECT_EQ(text, before);
    EXPECT_EQ(text.data(), data);
    // Unchanged pointer and capacity show the text was neither moved nor grown, whichever path was
    // taken.
    EXPECT_EQ(text.capacity(), capacity);
    // Changing the last byte makes the text fail, so the failure path is checked too: the owned
    // read must match the copied one.
    text.back() = ',';
    EXPECT_EQ(answer_of(parse_owned_project(text)), answer_of(parse_project(text))) << roomy;
  }
}

TEST(ProjectParser, ReadsATextFilledIntoItsBuffer) {
  const std::string text = write_sample_project({});
  ProjectTextBuffer buffer(text.size() + 10);
  std::memcpy(buffer.data(), text.data(), text.size());
  std::memset(buffer.data() + text.size(), '}', 10);
  // The ten braces after the text count as part of it; the first sits at column size()+1 of this
  // one-line text.
  EXPECT_EQ(answer_of(buffer.parse()), "trailing characters at line 1 column " + std::to_string(text.size() + 1));
  buffer.truncate(text.size());
  EXPECT_EQ(buffer.size(), text.size());
  EXPECT_EQ(answer_of(buffer.parse()), "ok");
}

// Readers are kept for the next call, one for each thread reading at once,
// and only a reader idle long enough is freed.
TEST(ProjectParser, KeepsReadersWarmAndFreesThemWhenIdle) {
  const auto now = std::chrono::steady_clock::now();
  // Releasing far in the future clears readers left idle by earlier tests, so counting starts from
  // zero.
  release_idle_project_readers(now + kProjectReaderIdleRelease + std::chrono::hours(1));
  ASSERT_EQ(idle_project_readers(), 0u);

  const std::string small = write_sample_project({});
  const std::string large = write_sample_project(sized(256, 256, 2, 2));
  std::string broken = large;
  // A '#' in the middle breaks the JSON, so a reader is also left after a failed parse.
  broken[broken.size() / 2] = '#';
  const std::string broken_answer = answer_of(parse_project(broken));
  ASSERT_NE(broken_answer, "ok");
  // Threads reading at once, each several texts in turn, never see each
  // other's buffers.
  std::vector<std::thread> threads;
  std::vector<std::string> answers(8);
  for (std::size_t i = 0; i < answers.size(); ++i) {
    threads.emplace_back([&, i] {
      for (int round = 0; round < 6; ++round) {
        // Rounds 0 to 5 cycle small, large, broken, so each thread reads each text twice.
        const std::string* text = round % 3 == 0 ? &small : round % 3 == 1 ? &large : &broken;
        answers[i] += answer_of(parse_project(*text)) + ";";
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  const std::string expected = "ok;ok;" + broken_answer + ";ok;ok;" + broken_answer + ";";
  for (std::size_t i = 0; i < answers.size(); ++i) EXPECT_EQ(answers[i], expected) << i;
  // The pool keeps one reader per thread reading at once, so at least one and at most eight are
  // idle after the joins.
  const std::size_t kept = idle_project_readers();
  EXPECT_GE(kept, 1u);
  EXPECT_LE(kept, answers.size());

  // The readers went idle just before `now`, not kProjectReaderIdleRelease before it, so none is
  // old enough to free.
  EXPECT_EQ(release_idle_project_readers(std::chrono::steady_clock::now()), 0u) << "none idle long enough";
  EXPECT_EQ(idle_project_readers(), kept);
  // Shifting `now` by the idle time puts every reader past the threshold, so all that were kept
  // are freed and counted.
  EXPECT_EQ(release_idle_project_readers(std::chrono::steady_clock::now() + kProjectReaderIdleRelease), kept);
  EXPECT_EQ(idle_project_readers(), 0u);
  EXPECT_EQ(answer_of(parse_project(large)), "ok") << "a reader is made afresh after the idle ones went";
}

// Pixel lists: the counts and every fault's wording and position, whether
// the list is written the plain way or not.
TEST(ProjectParser, PixelListsAreCountedAndTheirFaultsWorded) {
  struct Case {
    const char* pixels;
    const char* answer;
  };
  // Each list is placed after a prefix that ends at column 72, so the first element is at column
  // 73 and the second, after "1,", at 75; width 2 and height 1 need exactly two values.
  const Case cases[] = {
      {R"([])", "Invalid v1 pixel data"},
      {R"([ ])", "Invalid v1 pixel data"},
      {R"([0])", "Invalid v1 pixel data"},
      {R"([4294967295])", "Invalid v1 pixel data"},
      {R"([4294967296])", "invalid value: integer `4294967296`, expected u32 at line 1 column 73"},
      {R"([42949672950])", "invalid value: integer `42949672950`, expected u32 at line 1 column 73"},
      {R"([01])", "invalid number at line 1 column 73"},
      {R"([00])", "invalid number at line 1 column 73"},
      {R"([-0])", "invalid value: integer `-0`, expected u32 at line 1 column 73"},
      {R"([-1])", "invalid value: integer `-1`, expected u32 at line 1 column 73"},
      {R"([1.0])", "invalid type: floating point `1.0`, expected u32 at line 1 column 73"},
      {R"([1e0])", "invalid type: floating point `1e0`, expected u32 at line 1 column 73"},
      {R"([1E2])", "invalid type: floating point `1E2`, expected u32 at line 1 column 73"},
      {"[ 1 ,\n\t2\r ]", "ok"},
      {R"([1,])", "expected value at line 1 column 75"},
      {R"([,1])", "expected value at line 1 column 73"},
      {R"([1 2])", "syntax error at line 1 column 75"},
      {R"(["1"])", "invalid type: string, expected u32 at line 1 column 73"},
      {R"([true])", "invalid type: boolean `true`, expected u32 at line 1 column 73"},
      {R"([null])", "invalid type: null, expected u32 at line 1 column 73"},
      {R"([[1]])", "invalid type: sequence, expected u32 at line 1 column 73"},
      {R"([1,[2]])", "invalid type: sequence, expected u32 at line 1 column 75"},
      {R"([1,{}])", "invalid type: map, expected u32 at line 1 column 75"},
      {R"([1)", "syntax error at line 1 column 74"},
      {R"([12345678901234567890])", "invalid value: integer `12345678901234567890`, expected u32 at line 1 column 73"},
      {R"([123456789012345678901])", "invalid value: integer `123456789012345678901`, expected u32 at line 1 column 73"},
      {R"([0x1])", "invalid number at line 1 column 73"},
      {R"([1,2,3,4,5,6,7,8])", "Invalid v1 pixel data"},
      {R"([1 ,2])", "ok"},
      {R"([ 7 ])", "Invalid v1 pixel data"},
  };
  for (const Case& c : cases) {
    const std::string text =
        std::string("{\"format\":\"kadro\",\"version\":1,\"name\":\"a\",\"width\":2,\"height\":1,\"pixels\":") +
        c.pixels + "}";
    EXPECT_EQ(answer_of(parse_project(text)), c.answer) << c.pixels;
  }
}

// Each limit appears once at its largest accepted value and once just past it, with the failure
// text that rule gives.
TEST(ProjectParser, LimitsAreCheckedAtTheirEdges) {
  const LimitCase cases[] = {
      {"32x32 with 32 layers and 128 frames is the cell limit", sized(32, 32, 32, 128), "ok"},
      {"33x32 with 32 layers and 128 frames is over it", sized(33, 32, 32, 128), "Invalid project structure"},
      {"1024x1024 with 4 layers is the cell limit", sized(1024, 1024, 4, 1), "ok"},
      {"1024 a side", sized(1024, 1, 1, 1), "ok"},
      {"1025 a side", sized(1025, 1, 1, 1), "Dimensions must be between 1 and 1024"},
      {"33 layers", sized(1, 1, 33, 1), "Invalid project structure"},
      {"129 frames", sized(1, 1, 1, 129), "Invalid project structure"},
      {"layer id of 128 code units", with_layer_id_length(128), "ok"},
      {"layer id of 129 code units", with_layer_id_length(129), "Invalid layer"},
      {"layer id of 128 lone surrogates", with_layer_id_prefix(repeat("\\udc00", 127)), "ok"},
      {"layer id of 129 lone surrogates", with_layer_id_prefix(repeat("\\udc00", 128)), "Invalid layer"},
      {"tag name of 40 code units", with_tag_name(std::string(40, 'n')), "ok"},
      {"tag name of 41 code units", with_tag_name(std::string(41, 'n')), "Invalid animation tag"},
      {"tag name of 20 astral characters (40 units)", with_tag_name(repeat("\xF0\x9F\x98\x80", 20)), "ok"},
      {"tag name of 21 astral characters (42 units)", with_tag_name(repeat("\xF0\x9F\x98\x80", 21)), "Invalid animation tag"},
      {"tag name ending in U+0085", with_tag_name("Run\xC2\x85"), "Invalid animation tag"},
      {"tag name ending in U+FEFF", with_tag_name("Run\xEF\xBB\xBF"), "ok"},
      {"tag name starting with U+2028", with_tag_name("\xE2\x80\xA8Run"), "Invalid animation tag"},
      {"tag name of one space written as an escape", with_tag_name("\\u0020"), "Invalid animation tag"},
  };
  for (const LimitCase& c : cases) {
    EXPECT_EQ(answer_of(parse_project(write_sample_project(c.project))), c.answer) << c.what;
  }
}

// The page accepts a larger name than the bytes suggest: lengths are UTF-16 units.
TEST(ProjectParser, NamesAreMeasuredInUtf16CodeUnits) {
  SampleProject p;
  p.name = std::string(256, 'a');
  EXPECT_TRUE(parse_project(write_sample_project(p)).ok());
  p.name = std::string(85, 'a');
  // 85 bytes of 'a' plus 57 three-byte characters: 142 units in 256 bytes.
  for (int i = 0; i < 57; ++i) p.name += "\xE4\xB8\x80";  // U+4E00: three bytes, one unit
  EXPECT_TRUE(parse_project(write_sample_project(p)).ok()) << "142 characters in 256 bytes";
  p.name = std::string(250, 'a') + "\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80";  // 256 units
  EXPECT_TRUE(parse_project(write_sample_project(p)).ok());
  p.name += "a";
  EXPECT_EQ(parse_project(write_sample_project(p)).error, "Unsupported project format");
}

struct PositionCase {
  const char* what;
  const char* text;
  const char* error;
};

// Failures of the mapping name the line and the column (in characters) of the
// token at fault.
TEST(ProjectParser, JsonFailuresNameTheirLineAndColumn) {
  // The expected texts pin the wording exactly, including the list of allowed keys in its order.
  const PositionCase cases[] = {
      {"unknown key on the second line", "{\"format\":\"kadro\",\n  \"preview\":1}",
       "unknown field `preview`, expected one of `format`, `version`, `name`, `width`, `height`, "
       "`pixels`, `layers`, `frames`, `tags` at line 2 column 3"},
      {"repeated key", "{\"format\":\"kadro\",\"format\":\"kadro\"}", "duplicate field `format` at line 1 column 19"},
      {"missing key, placed at the closing brace", "{\"format\":\"kadro\"\n}", "missing field `version` at line 2 column 1"},
      {"integer written with a fraction", "{\"format\":\"kadro\",\r\n\"version\":5.0}",
       "invalid type: floating point `5.0`, expected u32 at line 2 column 11"},
      {"columns count characters, not bytes", "{\"name\":\"\xC3\xA4\xC3\xA4\",\"x\":1}",
       "unknown field `x`, expected one of `format`, `version`, `name`, `width`, `height`, `pixels`, "
       "`layers`, `frames`, `tags` at line 1 column 14"},
      {"number beyond 32 bits", "{\"width\":4294967296}", "invalid value: integer `4294967296`, expected u32 at line 1 column 10"},
      {"negative number", "{\"width\":-1}", "invalid value: integer `-1`, expected u32 at line 1 column 10"},
      {"null for a required key", "{\"name\":null}", "invalid type: null, expected a string at line 1 column 9"},
      {"top-level number", "  42", "invalid type: integer `42`, expected struct Project at line 1 column 3"},
      {"top-level boolean", "true", "invalid type: boolean `true`, expected struct Project at line 1 column 1"},
      {"text after the value", "{\"format\":\"kadro\"} x", "trailing characters at line 1 column 20"},
      {"second value after the first", "[\"kadro\",5,\"a\",1,1,[0],null,null]\n[]", "trailing characters at line 2 column 1"},
      {"value left open", "{\"format\":\"kadro\",\n\"version\":", "end of input while parsing a value at line 2 column 11"},
      {"string left open", "{\"format\":\"kad", "end of input while parsing a string at line 1 column 15"},
      {"empty text", "", "end of input while parsing a value at line 1 column 1"},
      {"white space only", " \n ", "end of input while parsing a value at line 2 column 2"},
      {"missing comma", "{\"format\":\"kadro\" \"version\":5}", "syntax error at line 1 column 19"},
      {"trailing comma in a list", "{\"pixels\":[1,2,]}", "expected value at line 1 column 16"},
      {"misspelt literal", "{\"layers\":nul}", "expected value at line 1 column 11"},
      {"number with a leading zero", "{\"width\":01}", "invalid number at line 1 column 10"},
      {"bad escape", "{\"name\":\"a\\qb\"}", "invalid escape in string at line 1 column 9"},
      {"surrogate escape cut short", "{\"name\":\"\\ud80\"}", "invalid escape in string at line 1 column 9"},
      {"raw control character in a string", "{\"name\":\"a\tb\"}",
       "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 15"},
      {"invalid UTF-8", "{\"name\":\"ab\xFF\"}", "invalid UTF-8 at line 1 column 12"},
      {"array form too short", "[\"kadro\",5]", "invalid length 2, expected struct Project with 9 elements at line 1 column 11"},
      {"array form too long", "[\"kadro\",5,\"a\",1,1,[0],null,null,null,0]",
       "invalid length, expected struct Project with 9 elements at line 1 column 39"},
      {"layer of the wrong type", "{\"layers\":[true]}", "invalid type: boolean `true`, expected struct Layer at line 1 column 12"},
      {"cels not a list of lists", "{\"frames\":[{\"cels\":[5]}]}", "invalid type: integer `5`, expected a sequence at line 1 column 21"},
  };
  for (const PositionCase& c : cases) {
    EXPECT_EQ(answer_of(parse_project(c.text)), c.error) << c.what;
  }
  // Columns count characters: nine for the opening, twenty two-byte and five four-byte characters
  // end at column 34, then the quote and comma put `"x"` at column 37.
  std::string long_line = "{\"name\":\"" + repeat("\xC3\xA4", 20) + repeat("\xF0\x9F\x98\x80", 5) + "\",\"x\":1}";
  EXPECT_EQ(parse_project(long_line).error.substr(parse_project(long_line).error.rfind(" at ")), " at line 1 column 37");
}

// The mapping runs to the end before any rule of the format: a JSON failure
// late in the text wins over a broken rule early in it.
TEST(ProjectParser, JsonFailuresComeBeforeFormatRules) {
  // The format, version and width all break rules, yet the unknown key at column 62 is what is
  // reported.
  EXPECT_EQ(answer_of(parse_project("{\"format\":\"other\",\"version\":9,\"name\":\"\",\"width\":0,\"height\":1,\"x\":0}")),
            "unknown field `x`, expected one of `format`, `version`, `name`, `width`, `height`, `pixels`, "
            "`layers`, `frames`, `tags` at line 1 column 62");
  // Items past the count limits are still mapped.
  SampleProject many = sized(1, 1, 1, 129);
  std::string text = write_sample_project(many);
  text.insert(text.rfind("\"durationMs\""), "\"late\":0,");
  // rfind(…, 0) tests that the error starts with this prefix; the rest names the position.
  EXPECT_EQ(parse_project(text).error.rfind("unknown field `late`", 0), 0u) << parse_project(text).error;
}

TEST(ProjectParser, HostileTextsAreAnsweredWithAText) {
  // Deep nesting of both kinds, a deeply nested pixel list, a long name, a run of quotes and one
  // huge number: each must be refused with a text.
  const std::string texts[] = {
      std::string(1 << 20, '['),
      std::string(1 << 20, '{'),
      "{\"pixels\":" + std::string(100000, '[') + std::string(100000, ']') + "}",
      "{\"name\":\"" + std::string(1 << 20, 'a') + "\"}",
      std::string(1 << 20, '"'),
      "[" + std::string(1 << 20, '0') + "]",
  };
  for (const std::string& text : texts) {
    ProjectParse parsed = parse_project(text);
    EXPECT_FALSE(parsed.ok());
    EXPECT_FALSE(parsed.error.empty());
    // Failure texts quote the offending token, so a bound on their length shows long input is not
    // echoed whole.
    EXPECT_LT(parsed.error.size(), 300u) << "failure texts quote only a bounded part of the input";
  }
}

}  // namespace
}  // namespace vintra
