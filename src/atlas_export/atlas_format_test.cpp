/*
 * Pins down the atlas description's text form and its reader. The writer tests fix the exact
 * layout: frame order, escaping and how an empty frame list is written. The rectangle test fixes
 * the rule that rectangles overlap only when they share a pixel, even at edges near 2^32. The
 * reader tests accept objects with keys in any order, arrays in the format's field order, and
 * white space around the document. Each item in a list of single faults must make the whole read
 * fail. Atlases read back are compared through write_atlas_json, so two atlases count as the same
 * when they write the same text.
 */
#include "atlas_export/atlas_format.h"

#include <gtest/gtest.h>

namespace vintra::atlas {
namespace {

// The layout equals Python's json.dumps(value, indent=2, sort_keys=True).
constexpr std::string_view kOneFrame = R"({
  "frames": [
    {
      "duration": 100,
      "frame": {
        "h": 1,
        "w": 1,
        "x": 0,
        "y": 0
      },
      "sourceFrameIndex": 0,
      "sourceSize": {
        "h": 1,
        "w": 1
      }
    }
  ],
  "meta": {
    "app": "Kadro",
    "format": "RGBA8888",
    "image": "spritesheet.png",
    "scale": 1,
    "schemaVersion": 2,
    "size": {
      "h": 1,
      "w": 1
    },
    "version": "0.64.0"
  }
})";

TEST(AtlasJson, WritesSortedKeysIndentedByTwoWithoutAFinalLineFeed) {
  Atlas atlas;
  // The frame initializer runs duration, frame rectangle, sourceFrameIndex, sourceSize; the
  // rectangle braces hold {h, w, x, y} and the size braces {h, w}, the same order as the sorted
  // keys in kOneFrame.
  atlas.frames.push_back({100, {1, 1, 0, 0}, 0, {1, 1}});
  // Only size and version are set, so every other meta field written into kOneFrame comes from a
  // default-constructed Atlas.
  atlas.meta.size = {1, 1};
  atlas.meta.version = "0.64.0";
  EXPECT_EQ(write_atlas_json(atlas), kOneFrame);
}

TEST(AtlasJson, WritesEveryCellInOrderWithItsScaledRectangle) {
  Atlas atlas;
  atlas.meta.scale = 3;
  atlas.meta.size = {48, 96};
  atlas.meta.version = "v\"1";
  // Source index 2 is pushed before index 1, so the order checks below show that frames keep
  // insertion order and are not sorted by sourceFrameIndex.
  atlas.frames.push_back({10, {48, 48, 0, 0}, 2, {16, 16}});
  atlas.frames.push_back({10000, {48, 48, 48, 0}, 1, {16, 16}});
  const std::string json = write_atlas_json(atlas);
  // Six spaces of indent place the key inside a frame object that sits inside the frames array.
  EXPECT_NE(json.find("      \"sourceFrameIndex\": 2,\n"), std::string::npos);
  EXPECT_LT(json.find("\"sourceFrameIndex\": 2"), json.find("\"sourceFrameIndex\": 1"));
  EXPECT_NE(json.find("    },\n    {\n      \"duration\": 10000,"), std::string::npos);
  // meta.size {48, 96} is written as h 48, w 96, which confirms the brace order h then w.
  EXPECT_NE(json.find("\"scale\": 3,\n    \"schemaVersion\": 2,\n    \"size\": {\n      \"h\": 48,\n      \"w\": 96\n    },"),
            std::string::npos);
  // The quote inside v"1 is written with a backslash before it, and meta and the document close
  // with no line feed after the last brace.
  EXPECT_NE(json.find("\"version\": \"v\\\"1\"\n  }\n}"), std::string::npos);
}

TEST(AtlasJson, AnEmptyFrameListIsWrittenAsBrackets) {
  // The 17 characters are the opening brace, a line feed, two spaces and "frames": [],, so an
  // empty list stays [] on the key's own line.
  EXPECT_EQ(write_atlas_json(Atlas{}).substr(0, 17), "{\n  \"frames\": [],");
}

TEST(AtlasRects, OverlapOnlyWhenTheyShareAPixel) {
  struct Case {
    const char* label;
    Rect a, b;
    bool overlap;
  };
  // In the last case, 4,294,967,280 plus 32 is 4,294,967,312, which would wrap to 16 in 32 bits
  // and seem to overlap [0, 32); the expected false needs a wider sum.
  const Case cases[] = {
      {"same rectangle", {4, 4, 0, 0}, {4, 4, 0, 0}, true},
      {"sharing the right edge", {4, 4, 0, 0}, {4, 4, 4, 0}, false},
      {"sharing the bottom edge", {4, 4, 0, 0}, {4, 4, 0, 4}, false},
      {"one pixel in common", {4, 4, 0, 0}, {4, 4, 3, 3}, true},
      {"inside the other", {8, 8, 0, 0}, {2, 2, 3, 3}, true},
      {"apart", {2, 2, 0, 0}, {2, 2, 5, 5}, false},
      {"edges past 2^32 do not wrap", {32, 32, 4294967280u, 0}, {32, 32, 0, 0}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rects_overlap(c.a, c.b), c.overlap) << c.label;
    // Swapping the arguments checks that rects_overlap gives the same answer both ways.
    EXPECT_EQ(rects_overlap(c.b, c.a), c.overlap) << c.label;
  }
}

// ---- reading ----------------------------------------------------------------------

Atlas sample_atlas() {
  // Two 48x6 cells side by side on a sheet 96 wide and 6 high, each one a 16x2 source at scale 3
  // (48 = 3 x 16, 6 = 3 x 2). The second duration is the largest 32-bit value, and the source
  // indices run 4 then 0.
  Atlas atlas;
  atlas.meta.scale = 3;
  atlas.meta.size = {6, 96};
  atlas.meta.version = "0.64.0";
  atlas.frames = {{120, {6, 48, 0, 0}, 4, {2, 16}}, {4'294'967'295u, {6, 48, 48, 0}, 0, {2, 16}}};
  return atlas;
}

void expect_same(const Atlas& a, const Atlas& b) {
  // Atlas equality is judged by the written text, so every field the writer emits must match.
  EXPECT_EQ(write_atlas_json(a), write_atlas_json(b));
}

TEST(AtlasJsonReader, ReadsBackWhatIsWritten) {
  auto read = read_atlas_json(write_atlas_json(sample_atlas()));
  ASSERT_TRUE(read) << read.error();
  expect_same(*read, sample_atlas());
  // kOneFrame is the writer's exact layout, read back directly.
  auto one = read_atlas_json(kOneFrame);
  ASSERT_TRUE(one) << one.error();
  EXPECT_EQ(one->frames.size(), 1u);
  EXPECT_EQ(one->meta.app, "Kadro");
}

// Keys in any order, records as arrays in the format's own field order, and
// white space after the document.
TEST(AtlasJsonReader, AcceptsEveryFormOfTheSameRecords) {
  // Form one is objects with keys reversed. Form two is all arrays: the top level is [meta,
  // frames]; meta is [app, version, schemaVersion, image, format, [w, h], scale]; a frame is
  // [sourceFrameIndex, [x, y, w, h], [w, h], duration]. Form three mixes objects and arrays record
  // by record, with spaces, a tab and a CR LF around it.
  const char* forms[] = {
      R"({"meta":{"version":"0.64.0","size":{"w":96,"h":6},"schemaVersion":2,"scale":3,"image":"spritesheet.png",)"
      R"("format":"RGBA8888","app":"Kadro"},"frames":[{"sourceSize":{"w":16,"h":2},"sourceFrameIndex":4,)"
      R"("frame":{"y":0,"x":0,"w":48,"h":6},"duration":120},{"duration":4294967295,"frame":{"h":6,"w":48,"x":48,)"
      R"("y":0},"sourceFrameIndex":0,"sourceSize":{"h":2,"w":16}}]})",
      R"([["Kadro","0.64.0",2,"spritesheet.png","RGBA8888",[96,6],3],)"
      R"([[4,[0,0,48,6],[16,2],120],[0,[48,0,48,6],[16,2],4294967295]]])",
      " \n\t[[\"Kadro\",\"0.64.0\",2,\"spritesheet.png\",\"RGBA8888\",{\"w\":96,\"h\":6},3],"
      "[{\"sourceFrameIndex\":4,\"frame\":[0,0,48,6],\"sourceSize\":{\"h\":2,\"w\":16},\"duration\":120},"
      "[0,{\"x\":48,\"y\":0,\"w\":48,\"h\":6},[16,2],4294967295]]] \r\n",
  };
  for (const char* form : forms) {
    auto read = read_atlas_json(form);
    ASSERT_TRUE(read) << form << ": " << read.error();
    expect_same(*read, sample_atlas());
  }
}

TEST(AtlasJsonReader, RefusesTheWholeDescriptionForAnyFault) {
  const std::string good = write_atlas_json(sample_atlas());
  // EXPECT_NE reports a pattern missing from the written text, so a case cannot drift away from
  // the text it is meant to change.
  auto replaced = [&](std::string_view from, std::string_view to) {
    std::string text = good;
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
  };
  struct Case {
    const char* label;
    std::string text;
  };
  // Most cases keep the JSON well formed and break one rule only. For example, "null for a record"
  // puts null where size's object was and moves that object under an unknown key. "beyond 32 bits"
  // is one past 4,294,967,295, and "cut short" drops the final brace.
  const Case cases[] = {
      {"a fifth key in a frame record", replaced(R"("duration": 120,)", R"("duration": 120, "rotated": false,)")},
      {"a key given twice", replaced(R"("scale": 3,)", R"("scale": 3, "scale": 3,)")},
      {"a missing field", replaced(R"("image": "spritesheet.png",)", "")},
      {"a fraction", replaced(R"("duration": 120)", R"("duration": 120.0)")},
      {"an exponent", replaced(R"("duration": 120)", R"("duration": 1.2e2)")},
      {"a negative number", replaced(R"("sourceFrameIndex": 4)", R"("sourceFrameIndex": -4)")},
      {"beyond 32 bits", replaced(R"("duration": 4294967295)", R"("duration": 4294967296)")},
      {"a number as text", replaced(R"("scale": 3)", R"("scale": "3")")},
      {"text as a number", replaced(R"("app": "Kadro")", R"("app": 5)")},
      {"a record as text", replaced(R"("size": {)", R"("size": "x", "unused": {)")},
      {"frames as an object", R"({"frames":{},"meta":[]})"},
      {"an array record too short", R"([["Kadro","0.64.0",2,"spritesheet.png","RGBA8888",[96,6]],[]])"},
      {"an array record too long", R"([["Kadro","0.64.0",2,"spritesheet.png","RGBA8888",[96,6],3,1],[]])"},
      {"a second document", good + " {}"},
      {"a byte-order mark", "\xEF\xBB\xBF" + good},
      {"not UTF-8", replaced(R"("0.64.0")", "\"0.64\xFF\"")},
      {"cut short", good.substr(0, good.size() - 1)},
      {"null for a record", replaced(R"("size": {)", R"("size": null, "x": {)")},
      {"empty", ""},
  };
  for (const Case& c : cases) {
    auto read = read_atlas_json(c.text);
    // Only the failure is checked here; the error text is not compared.
    EXPECT_FALSE(read) << c.label;
  }
}

}  // namespace
}  // namespace vintra::atlas
