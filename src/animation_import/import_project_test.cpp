#include "animation_import/import_project.h"

#include <gtest/gtest.h>

#include <cmath>

#include "files/project_parser.h"

namespace vintra {
namespace {

using Cels = std::vector<std::vector<uint32_t>>;

TEST(ImportProject, WritesVersionTwoWithKeysInByteOrder) {
  auto result = build_import_project("a", 2, 1, {import_layer_value(0, "x", 1)},
                                     {import_frame_value(0, 100, Cels{{0xFF0000FFu, 0}})}, {"importGifFlattened"});
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(result->content,
            R"({"format":"kadro","frames":[{"cels":[[4278190335,0]],"durationMs":100,"id":"import-frame-0"}],)"
            R"("height":1,"layers":[{"id":"import-layer-0","locked":false,"name":"x","opacity":1,"visible":true}],)"
            R"("name":"a","version":2,"width":2})");
  EXPECT_EQ(result->warnings, std::vector<std::string>{"importGifFlattened"});
}

TEST(ImportProject, ManyLayersAndFramesReadBackAsWritten) {
  const uint32_t width = 3, height = 2;
  std::vector<ImportLayerValue> layers = {import_layer_value(0, "back", 1), import_layer_value(1, "", 0.35)};
  std::vector<ImportFrameValue> frames;
  for (size_t f = 0; f < 3; ++f) {
    Cels cels(2, std::vector<uint32_t>(width * height, static_cast<uint32_t>(f)));
    frames.push_back(import_frame_value(f, static_cast<uint32_t>(10 + f), std::move(cels)));
  }
  auto result = build_import_project("Walk", width, height, layers, frames, {});
  ASSERT_TRUE(result) << result.error();
  EXPECT_NE(result->content.find(R"("opacity":0.35)"), std::string::npos);
  EXPECT_NE(result->content.find(R"("id":"import-frame-2")"), std::string::npos);
  ProjectParse parsed = parse_project(result->content);
  ASSERT_TRUE(parsed.ok()) << parsed.error;
  EXPECT_EQ(parsed.project->version, 2u);
  EXPECT_EQ(parsed.project->name, "Walk");
  EXPECT_EQ(parsed.project->layer_count, 2u);
  EXPECT_EQ(parsed.project->frame_count, 3u);
}

// The validator's own text reaches the page, not an import code.
TEST(ImportProject, ValidatorRejectionsPassThroughUnchanged) {
  struct Case {
    const char* label;
    std::string name;
    Cels cels;
    double opacity;
    const char* error;
  };
  const Case cases[] = {
      {"name over 256 code units", std::string(257, 'n'), Cels{{0, 0}}, 1, "Unsupported project format"},
      {"cel of the wrong length", "a", Cels{{0}}, 1, "Invalid frame"},
      {"opacity above 1", "a", Cels{{0, 0}}, 1.5, "Invalid layer"},
      {"opacity not a number", "a", Cels{{0, 0}}, std::nan(""), "Invalid layer"},
  };
  for (const Case& c : cases) {
    auto result = build_import_project(c.name, 2, 1, {import_layer_value(0, "", c.opacity)},
                                       {import_frame_value(0, 100, c.cels)}, {});
    ASSERT_FALSE(result) << c.label;
    EXPECT_EQ(result.error(), c.error) << c.label;
  }
}

TEST(ImportProject, WarningsAreKeptOnceInTheOrderAdded) {
  std::vector<std::string> warnings;
  for (const char* key : {"importGifFlattened", "importTimingAdjusted", "importTimingAdjusted", "importGifFlattened"}) {
    push_import_warning(warnings, key);
  }
  EXPECT_EQ(warnings, (std::vector<std::string>{"importGifFlattened", "importTimingAdjusted"}));
}

TEST(ImportProject, AnswerHoldsContentThenWarnings) {
  ImportResult result{R"({"name":"a"})", {"importDescriptionOmitted", "importHiddenFramesIncluded"}};
  EXPECT_EQ(import_result_json(result),
            R"({"content":"{\"name\":\"a\"}","warnings":["importDescriptionOmitted","importHiddenFramesIncluded"]})");
  EXPECT_EQ(import_result_json(ImportResult{"", {}}), R"({"content":"","warnings":[]})");
}

// A document at the cell limit: 4,194,304 ten-digit numbers.
TEST(ImportProject, LargestDocumentIsWrittenAndAccepted) {
  const uint32_t side = 1024;
  std::vector<ImportFrameValue> frames;
  for (size_t f = 0; f < 4; ++f) {
    frames.push_back(import_frame_value(f, 100, Cels{std::vector<uint32_t>(side * side, 0xFFFFFFFFu - f)}));
  }
  auto result = build_import_project("big", side, side, {import_layer_value(0, "", 1)}, std::move(frames), {});
  ASSERT_TRUE(result) << result.error();
  EXPECT_GT(result->content.size(), size_t{4} * side * side * 11);
}

}  // namespace
}  // namespace vintra
