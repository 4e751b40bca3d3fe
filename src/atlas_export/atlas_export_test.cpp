#include "atlas_export/atlas_export.h"

#include <gtest/gtest.h>

#include "atlas_export/atlas_format.h"
#include "files/files_test_support.h"
#include "png_export/png_export.h"
#include "io/zip_test_support.h"

namespace vintra {
namespace {

using testing_support::CommandScene;
using testing_support::read_file;
using testing_support::zip_entries;

// Two 2x2 cells at scale 2 side by side on a 5x2 sheet; the last column is spacing.
const std::vector<AtlasCell> kCells = {{0, 0, 0, 2, 2, 100}, {3, 3, 0, 2, 2, 250}};

std::vector<uint8_t> sheet(uint32_t width, uint32_t height) {
  std::vector<uint8_t> rgba(size_t{width} * height * 4);
  for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<uint8_t>(i * 7);
  return rgba;
}

TEST(AtlasValidation, SheetRulesComeFirst) {
  struct Case {
    const char* label;
    uint32_t width, height, scale;
    size_t cells;
    int64_t rgba_delta;
  };
  const Case refused[] = {
      {"scale 0", 5, 2, 0, 2, 0},
      {"scale 9", 5, 2, 9, 2, 0},
      {"width 0", 0, 2, 2, 2, 0},
      {"width past 65,536", 65537, 1, 2, 2, 0},
      {"over 8,388,608 pixels", 65536, 129, 2, 2, 0},
      {"one byte short", 5, 2, 2, 2, -1},
      {"one byte over", 5, 2, 2, 2, 1},
      {"no cell", 5, 2, 2, 0, 0},
  };
  for (const Case& c : refused) {
    const size_t length = size_t(int64_t(uint64_t{c.width} * c.height * 4) + c.rgba_delta);
    auto result = validate_atlas_frames(c.width, c.height, c.scale, std::span(kCells).first(c.cells), length);
    EXPECT_EQ(result.ok() ? "" : result.error(), "Invalid atlas dimensions or buffer") << c.label;
  }
  const std::vector<AtlasCell> too_many(255, AtlasCell{0, 0, 0, 1, 1, 100});
  EXPECT_EQ(validate_atlas_frames(300, 1, 1, too_many, 1200).error(), "Invalid atlas dimensions or buffer");
  EXPECT_TRUE(validate_atlas_frames(5, 2, 2, kCells, 40));
}

TEST(AtlasValidation, EachCellInOrderThenOverlaps) {
  struct Case {
    const char* label;
    AtlasCell second;
    const char* error;
  };
  const Case cases[] = {
      {"source index 128", {128, 3, 0, 2, 2, 100}, "Invalid atlas frame"},
      {"width not a multiple of the scale", {0, 3, 0, 1, 2, 100}, "Invalid atlas frame"},
      {"size unlike the first cell", {0, 3, 0, 2, 0, 100}, "Invalid atlas frame"},
      {"past the right edge", {0, 4, 0, 2, 2, 100}, "Invalid atlas frame"},
      {"x that wraps in 32 bits", {0, 4294967295u, 0, 2, 2, 100}, "Invalid atlas frame"},
      {"duration 9", {0, 3, 0, 2, 2, 9}, "Invalid atlas frame"},
      {"duration 10001", {0, 3, 0, 2, 2, 10001}, "Invalid atlas frame"},
      {"the same rectangle", {1, 0, 0, 2, 2, 100}, "Overlapping atlas frames"},
      {"one shared column", {1, 1, 0, 2, 2, 100}, "Overlapping atlas frames"},
      {"sharing an edge", {127, 2, 0, 2, 2, 10}, nullptr},
  };
  for (const Case& c : cases) {
    const std::vector<AtlasCell> cells = {kCells[0], c.second};
    auto result = validate_atlas_frames(5, 2, 2, cells, 40);
    EXPECT_EQ(result.ok() ? "" : result.error(), c.error ? c.error : "") << c.label;
  }
  // A width of 5 at scale 2 fails even as the first cell.
  const std::vector<AtlasCell> odd = {{0, 0, 0, 5, 2, 100}};
  EXPECT_EQ(validate_atlas_frames(5, 2, 2, odd, 40).error(), "Invalid atlas frame");
  // The cell rules come before the overlap of the same pair.
  const std::vector<AtlasCell> bad_first = {{0, 0, 0, 2, 2, 5}, {0, 0, 0, 2, 2, 100}};
  EXPECT_EQ(validate_atlas_frames(5, 2, 2, bad_first, 40).error(), "Invalid atlas frame");
}

TEST(AtlasBundle, HoldsTheSheetThenTheDescriptionBothStored) {
  const std::vector<uint8_t> rgba = sheet(5, 2);
  auto bundle = build_atlas_bundle(5, 2, 2, kCells, rgba);
  ASSERT_TRUE(bundle.ok()) << bundle.error();
  const auto entries = zip_entries(*bundle);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].name, "spritesheet.png");
  EXPECT_EQ(entries[1].name, "spritesheet.json");
  for (const auto& entry : entries) {
    EXPECT_EQ(entry.method, zip::kMethodStored);
    EXPECT_EQ(entry.external_attributes, zip::kRegularFileMode << 16);
  }
  EXPECT_EQ(entries[0].data, *encode_png_rgba(5, 2, rgba));

  atlas::Atlas expected;
  expected.meta.scale = 2;
  expected.meta.size = {2, 5};
  expected.meta.version = "0.64.0";
  expected.frames = {{100, {2, 2, 0, 0}, 0, {1, 1}}, {250, {2, 2, 3, 0}, 3, {1, 1}}};
  EXPECT_EQ(entries[1].data, atlas::write_atlas_json(expected));
}

class ExportAtlasCommand : public ::testing::Test {
 protected:
  CommandScene scene;

  Reply call(const std::string& frames, size_t rgba_bytes = 40) {
    std::string rgba = "[";
    for (size_t i = 0; i < rgba_bytes; ++i) rgba += (i ? ",7" : "7");
    rgba += "]";
    return scene.call(run_export_atlas,
                      R"({"name":"Hero/Walk","width":5,"height":2,"scale":2,"frames":)" + frames + R"(,"rgba":)" + rgba + "}");
  }
};

constexpr const char* kFramesJson =
    R"([{"sourceIndex":0,"x":0,"y":0,"width":2,"height":2,"durationMs":100},[3,3,0,2,2,250]])";

TEST_F(ExportAtlasCommand, RefusesBeforeAnyDialog) {
  EXPECT_EQ(call(kFramesJson, 39).data, "Invalid atlas dimensions or buffer");
  EXPECT_EQ(call(R"([[0,0,0,2,2,100],[0,0,0,2,2,100]])").data, "Overlapping atlas frames");
  EXPECT_EQ(call(R"([[0,0,0,2,2,9]])").data, "Invalid atlas frame");
  const Reply extra_key = call(R"([{"sourceIndex":0,"x":0,"y":0,"width":2,"height":2,"durationMs":100,"name":""}])");
  EXPECT_EQ(extra_key.kind, Reply::Kind::Failure);
  EXPECT_EQ(extra_key.data.rfind("invalid args `frames` for command `export_atlas`", 0), 0u) << extra_key.data;
  EXPECT_TRUE(scene.dialogs.calls.empty());
}

TEST_F(ExportAtlasCommand, AsksWhereWithItsFilterAndWritesTheBundle) {
  const Reply cancelled = call(kFramesJson);
  EXPECT_EQ(cancelled.data, "false");
  ASSERT_EQ(scene.dialogs.calls.size(), 1u);
  EXPECT_EQ(scene.dialogs.calls[0].proposed_name, "Hero_Walk-spritesheet.zip");
  ASSERT_EQ(scene.dialogs.calls[0].filters.size(), 1u);
  EXPECT_EQ(scene.dialogs.calls[0].filters[0].name, "Spritesheet PNG + JSON");
  EXPECT_EQ(scene.dialogs.calls[0].filters[0].extensions, std::vector<std::string>{"zip"});

  scene.dialogs.answers.push_back(scene.folder / "hero.zip");
  EXPECT_EQ(call(kFramesJson).data, "true");
  const auto entries = zip_entries(read_file(scene.folder / "hero.zip"));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_NE(entries[1].data.find("\"sourceFrameIndex\": 3"), std::string::npos);
}

}  // namespace
}  // namespace vintra
