#include "lib/args.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vintra {
namespace {

Request named(std::string body) {
  Request request;
  request.command = "test_command";
  request.body = std::move(body);
  return request;
}

Request raw(std::string body) {
  Request request = named(std::move(body));
  request.raw_body = true;
  return request;
}

// The error text begins by naming the key and the command.
void expect_argument_error(const std::string& error, const std::string& key, const std::string& command,
                           const std::string& label) {
  const std::string prefix = "invalid args `" + key + "` for command `" + command + "`: ";
  EXPECT_EQ(error.rfind(prefix, 0), 0u) << label << ": " << error;
}

TEST(ArgReader, UnsignedIntegersAreStrict) {
  struct Case {
    const char* json;
    bool ok;
    uint64_t value;
  };
  const Case u64_cases[] = {
      {"0", true, 0},
      {"5", true, 5},
      {"18446744073709551615", true, UINT64_MAX},
      {"18446744073709551616", false, 0},
      {"\"5\"", false, 0},
      {"-1", false, 0},
      {"-0", false, 0},
      {"1.5", false, 0},
      {"1.0", false, 0},
      {"1e3", false, 0},
      {"true", false, 0},
      {"null", false, 0},
      {"[1]", false, 0},
  };
  for (const Case& c : u64_cases) {
    const Request request = named(std::string(R"({"fileId":)") + c.json + "}");
    ArgReader args(request, "save_project");
    auto value = args.u64("fileId");
    ASSERT_EQ(value.ok(), c.ok) << c.json;
    if (c.ok) {
      EXPECT_EQ(*value, c.value) << c.json;
    } else {
      expect_argument_error(value.error(), "fileId", "save_project", c.json);
    }
  }

  const Request max32 = named(R"({"w":4294967295,"h":4294967296})");
  ArgReader args(max32, "export_png");
  EXPECT_EQ(*args.u32("w"), 4294967295u);
  EXPECT_FALSE(args.u32("h").ok());
}

TEST(ArgReader, OptionalValuesAcceptAbsentAndNull) {
  const Request request = named(R"({"fileId":null,"saveAs":true})");
  ArgReader args(request, "save_project");
  EXPECT_EQ(*args.optional_u64("fileId"), std::nullopt);
  EXPECT_EQ(*args.optional_bool("saveAs"), std::optional<bool>(true));
  EXPECT_EQ(*args.optional_u64("missing"), std::nullopt);

  const Request wrong = named(R"({"fileId":"12"})");
  ArgReader wrong_args(wrong, "save_project");
  auto file_id = wrong_args.optional_u64("fileId");
  ASSERT_FALSE(file_id.ok());
  expect_argument_error(file_id.error(), "fileId", "save_project", "string of digits");
}

TEST(ArgReader, TextDecodesEscapesAndRefusesOtherTypes) {
  const Request request =
      named(R"({"name":"a\"b\\c\/d\n\u00e9\ud83d\ude00\u2028","n":7,"plain":"像素"})");
  ArgReader args(request, "export_png");
  EXPECT_EQ(*args.text("name"), "a\"b\\c/d\n\xC3\xA9\xF0\x9F\x98\x80\xE2\x80\xA8");
  EXPECT_EQ(*args.text("plain"), "像素");
  expect_argument_error(args.text("n").error(), "n", "export_png", "number as text");
  EXPECT_FALSE(args.boolean("name").ok());
}

TEST(ArgReader, MissingRequiredKeyNamesIt) {
  const Request request = named(R"({"other":1})");
  ArgReader args(request, "delete_recovery");
  expect_argument_error(args.text("id").error(), "id", "delete_recovery", "missing");

  const Request empty_body = named("");
  ArgReader empty_args(empty_body, "delete_recovery");
  expect_argument_error(empty_args.text("id").error(), "id", "delete_recovery", "empty body");
}

TEST(ArgReader, ExtraKeysAreIgnored) {
  const Request request = named(R"({"stray":{"deep":[1,2,{"x":null}]},"id":"abc","more":false})");
  ArgReader args(request, "read_recovery");
  EXPECT_EQ(*args.text("id"), "abc");
}

TEST(ArgReader, RawBodyWhereArgumentsAreExpectedIsAnArgumentError) {
  const Request request = raw(R"({"id":"abc"})");
  ArgReader args(request, "delete_recovery");
  expect_argument_error(args.text("id").error(), "id", "delete_recovery", "raw body");
}

TEST(ArgReader, ABodyOverTheLimitIsRefusedWholeEvenWhenItsStartParses) {
  // What arrives of an over-long body is its first bytes; here they alone are a valid object.
  std::string body = R"({"id":"abc"})";
  body.resize(kMaxJsonBodyBytes, ' ');
  Request request = named(std::move(body));
  ArgReader fits(request, "read_recovery");
  EXPECT_EQ(*fits.text("id"), "abc");

  request.body.push_back(' ');
  ArgReader cut(request, "read_recovery");
  auto id = cut.text("id");
  ASSERT_FALSE(id.ok());
  EXPECT_EQ(id.error(), "Invalid project payload");
}

TEST(ArgReader, IllFormedBodiesFailEveryReadNamingTheKey) {
  const char* bodies[] = {
      R"({"id":"a","id":"b"})",          // repeated key
      R"({"x":1,"id":"a","x":2})",       // repeated key the command does not read
      R"({"id":"a","\u0069d":"b"})",    // the same key written with an escape
      R"({"id":"a"} trailing)",          // text after the object
      R"({"id":"a")",                    // unterminated
      R"(["id"])",                       // not an object
      R"({"id":"a\ud800"})",             // lone surrogate
      R"({"id":"a\udc00"})",             // lone trailing surrogate
      "{\"id\":\"a\xFF\"}",              // not UTF-8
      "{\"id\":\"a\x01\"}",              // raw control character
      R"({"id":"a","n":01})",            // leading zero
      R"({"id":"a","n":1.})",            // fraction without digits
      R"({"id":"a","n":tru})",           // broken literal
      R"({"id":"a",})",                  // trailing comma
      R"({"id":'a'})",                   // single quotes
  };
  for (const char* body : bodies) {
    const Request request = named(body);
    ArgReader args(request, "read_recovery");
    auto id = args.text("id");
    ASSERT_FALSE(id.ok()) << body;
    expect_argument_error(id.error(), "id", "read_recovery", body);
  }
  std::string deep = R"({"id":"a","n":)" + std::string(200, '[') + std::string(200, ']') + "}";
  const Request request = named(deep);
  ArgReader args(request, "read_recovery");
  EXPECT_FALSE(args.text("id").ok());
}

TEST(ArgReader, ByteArraysTakeOnlyIntegersFrom0To255) {
  struct Case {
    const char* rgba;
    bool ok;
    std::vector<uint8_t> expected;
  };
  const Case cases[] = {
      {"[]", true, {}},
      {"[0,255,7,10,99,100,200]", true, {0, 255, 7, 10, 99, 100, 200}},
      {"[ 1 , 2\n,\t3 ]", true, {1, 2, 3}},
      {"[256]", false, {}},
      {"[1,2,-1]", false, {}},
      {"[1.5]", false, {}},
      {"[1e2]", false, {}},
      {"[01]", false, {}},
      {"[1000]", false, {}},
      {"[\"1\"]", false, {}},
      {"[null]", false, {}},
      {"[[1]]", false, {}},
      {"\"AAEC\"", false, {}},
  };
  for (const Case& c : cases) {
    const Request request = named(std::string(R"({"name":"x","rgba":)") + c.rgba + "}");
    ArgReader args(request, "export_png");
    auto rgba = args.bytes("rgba");
    ASSERT_EQ(rgba.ok(), c.ok) << c.rgba;
    if (c.ok) {
      EXPECT_EQ(*rgba, c.expected) << c.rgba;
    } else {
      expect_argument_error(rgba.error(), "rgba", "export_png", c.rgba);
    }
  }
}

// Every number text from 0 to 1100, with and without leading zeros, at every
// distance from the end of the array: the word-at-a-time path and the
// byte-at-a-time tail must agree with the plain rule.
TEST(ArgReader, ByteArrayNumberTextsAgreeWithThePlainRule) {
  for (int value = 0; value <= 1100; ++value) {
    for (const std::string& text : {std::to_string(value), "0" + std::to_string(value)}) {
      const bool valid = value <= 255 && text == std::to_string(value);
      for (const char* layout : {"[#]", "[#,9]", "[9,#]", "[#,1,2,3,4,5,6]", "[# ]"}) {
        std::string array = layout;
        array.replace(array.find('#'), 1, text);
        const Request request = named(R"({"rgba":)" + array + "}");
        ArgReader args(request, "export_png");
        auto rgba = args.bytes("rgba");
        ASSERT_EQ(rgba.ok(), valid) << array;
        if (valid) {
          const size_t index = std::string_view(layout).find('#') == 1 ? 0 : 1;
          EXPECT_EQ((*rgba)[index], value) << array;
        }
      }
    }
  }
}

TEST(ArgReader, ByteArrayRefusesMoreThanTheLimit) {
  // One number past the limit: "0,0,...,0]".
  std::string numbers((kMaxByteArrayLength + 1) * 2, ',');
  for (size_t i = 0; i < numbers.size(); i += 2) numbers[i] = '0';
  numbers.back() = ']';
  std::string body = R"({"rgba":[)" + numbers + "}";
  const Request request = named(std::move(body));
  ArgReader args(request, "export_atlas");
  auto rgba = args.bytes("rgba");
  ASSERT_FALSE(rgba.ok());
  expect_argument_error(rgba.error(), "rgba", "export_atlas", "too long");
}

struct Frame {
  std::vector<uint8_t> rgba;
  uint32_t duration_ms = 0;
};

Result<std::vector<Frame>> read_frames(const std::string& frames) {
  const Request request = named(R"({"frames":)" + frames + "}");
  ArgReader args(request, "export_gif");
  return args.records<Frame>("frames", {"GifInputFrame", 2}, [](RecordReader& r, Frame& f) {
    r.bytes("rgba", f.rgba);
    r.u32("durationMs", f.duration_ms);
  });
}

TEST(ArgReader, RecordListsAreStrictInsideEachRecord) {
  auto frames = read_frames(R"([{"rgba":[1,2,3,4],"durationMs":100},{"durationMs":20,"rgba":[]}])");
  ASSERT_TRUE(frames.ok()) << frames.error();
  ASSERT_EQ(frames->size(), 2u);
  EXPECT_EQ((*frames)[0].rgba, (std::vector<uint8_t>{1, 2, 3, 4}));
  EXPECT_EQ((*frames)[1].duration_ms, 20u);
  EXPECT_TRUE(read_frames("[]")->empty());

  const char* refused[] = {
      R"([{"rgba":[],"durationMs":1,"extra":0}])",        // unknown key
      R"([{"rgba":[]}])",                                 // missing key
      R"([{"rgba":[],"durationMs":1,"durationMs":2}])",   // repeated key
      R"([{"rgba":[],"durationMs":"1"}])",                // wrong type
      R"([{"rgba":[300],"durationMs":1}])",               // bad byte
      R"([{"rgba":[],"durationMs":1},7])",                // item not an object
      R"({"rgba":[],"durationMs":1})",                    // not a list
      R"(null)",
  };
  for (const char* list : refused) {
    auto result = read_frames(list);
    ASSERT_FALSE(result.ok()) << list;
    expect_argument_error(result.error(), "frames", "export_gif", list);
  }
}

TEST(ArgReader, ARecordMayComeAsAnArrayOfItsFieldsInDeclaredOrder) {
  auto frames = read_frames(R"([[[9,8,7,6],40],{"durationMs":20,"rgba":[]}])");
  ASSERT_TRUE(frames.ok()) << frames.error();
  EXPECT_EQ((*frames)[0].rgba, (std::vector<uint8_t>{9, 8, 7, 6}));
  EXPECT_EQ((*frames)[0].duration_ms, 40u);
  EXPECT_EQ((*frames)[1].duration_ms, 20u);

  for (const char* list : {R"([[[1]]])", R"([[[1],10,3]])", R"([[]])"}) {
    auto result = read_frames(list);
    ASSERT_FALSE(result.ok()) << list;
    expect_argument_error(result.error(), "frames", "export_gif", list);
    EXPECT_NE(result.error().find("expected struct GifInputFrame with 2 elements"), std::string::npos) << result.error();
  }
  auto swapped = read_frames(R"([[10,[1]]])");
  ASSERT_FALSE(swapped.ok());
  EXPECT_NE(swapped.error().find("field `rgba`"), std::string::npos) << swapped.error();
}

TEST(RequestHeaders, TextOnlyWhenEveryByteIsVisibleAsciiOrTab) {
  Request request;
  request.headers = {{"x-kadro-file-id", "12"},   {"x-kadro-save-as", "tr\tue"},
                     {"x-kadro-export-name", ""}, {"x-kadro-export-prefix", "a\x7F"},
                     {"x-kadro-export-fps", "\x1F"}, {"x-kadro-recovery-id", "\xC3\xA9"}};
  EXPECT_EQ(request.header_text("x-kadro-file-id"), "12");
  EXPECT_EQ(request.header_text("x-kadro-save-as"), "tr\tue");
  EXPECT_EQ(request.header_text("x-kadro-export-name"), "");
  EXPECT_EQ(request.header_text("x-kadro-export-prefix"), std::nullopt);
  EXPECT_EQ(request.header_text("x-kadro-export-fps"), std::nullopt);
  EXPECT_EQ(request.header_text("x-kadro-recovery-id"), std::nullopt);
  EXPECT_EQ(request.header_text("x-kadro-export-scale"), std::nullopt);
}

}  // namespace
}  // namespace vintra
