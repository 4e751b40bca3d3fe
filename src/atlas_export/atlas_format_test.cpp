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
  atlas.frames.push_back({100, {1, 1, 0, 0}, 0, {1, 1}});
  atlas.meta.size = {1, 1};
  atlas.meta.version = "0.64.0";
  EXPECT_EQ(write_atlas_json(atlas), kOneFrame);
}

TEST(AtlasJson, WritesEveryCellInOrderWithItsScaledRectangle) {
  Atlas atlas;
  atlas.meta.scale = 3;
  atlas.meta.size = {48, 96};
  atlas.meta.version = "v\"1";
  atlas.frames.push_back({10, {48, 48, 0, 0}, 2, {16, 16}});
  atlas.frames.push_back({10000, {48, 48, 48, 0}, 1, {16, 16}});
  const std::string json = write_atlas_json(atlas);
  EXPECT_NE(json.find("      \"sourceFrameIndex\": 2,\n"), std::string::npos);
  EXPECT_LT(json.find("\"sourceFrameIndex\": 2"), json.find("\"sourceFrameIndex\": 1"));
  EXPECT_NE(json.find("    },\n    {\n      \"duration\": 10000,"), std::string::npos);
  EXPECT_NE(json.find("\"scale\": 3,\n    \"schemaVersion\": 2,\n    \"size\": {\n      \"h\": 48,\n      \"w\": 96\n    },"),
            std::string::npos);
  EXPECT_NE(json.find("\"version\": \"v\\\"1\"\n  }\n}"), std::string::npos);
}

TEST(AtlasJson, AnEmptyFrameListIsWrittenAsBrackets) {
  EXPECT_EQ(write_atlas_json(Atlas{}).substr(0, 17), "{\n  \"frames\": [],");
}

TEST(AtlasRects, OverlapOnlyWhenTheyShareAPixel) {
  struct Case {
    const char* label;
    Rect a, b;
    bool overlap;
  };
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
    EXPECT_EQ(rects_overlap(c.b, c.a), c.overlap) << c.label;
  }
}

}  // namespace
}  // namespace vintra::atlas
