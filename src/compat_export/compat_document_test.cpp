#include "compat_export/compat_document.h"

#include <gtest/gtest.h>

#include "compat_export/compat_test_support.h"

namespace vintra::compat_export {
namespace {

using testing_support::project_text;
using testing_support::test_layer;
using testing_support::TestProject;

TEST(CompatDocument, ReadsTheFieldsItNeedsAndIgnoresTheRest) {
  TestProject project;
  project.name = "像素 \"walk\"";
  project.layers = {test_layer("bottom", true, "0.5"), test_layer("top", false, "1", "multiply")};
  project.frames = {{{1, 2}, {3, 4}}, {{5, 6}, {4294967295u, 0}}};
  project.extra = R"(,"tags":[{"id":"T","name":"t","frameIds":["F0"],"direction":"pingpong"}])";
  auto document = parse_compat_document(project_text(project));
  ASSERT_TRUE(document.ok()) << document.error();
  EXPECT_EQ(document->name, "像素 \"walk\"");
  EXPECT_EQ(document->width, 2u);
  EXPECT_EQ(document->height, 1u);
  ASSERT_EQ(document->layers.size(), 2u);
  EXPECT_EQ(document->layers[0].name, "bottom");
  EXPECT_EQ(document->layers[0].opacity, 0.5);
  EXPECT_FALSE(document->layers[0].blend_mode.has_value());
  EXPECT_TRUE(blends_normally(document->layers[0]));
  EXPECT_FALSE(document->layers[1].visible);
  EXPECT_EQ(document->layers[1].blend_mode, "multiply");
  EXPECT_FALSE(blends_normally(document->layers[1]));
  ASSERT_EQ(document->frames.size(), 2u);
  EXPECT_EQ(document->frames[1].cels[1], (std::vector<uint32_t>{4294967295u, 0}));
}

TEST(CompatDocument, RefusesWhatIsNotAValidProject) {
  TestProject zero_width;
  zero_width.width = 0;
  TestProject short_cel;
  short_cel.frames = {{{1}}};
  const std::pair<const char*, std::string> refused[] = {
      {"not UTF-8", "{\"name\":\"\xFF\"}"},
      {"not JSON", "{"},
      {"width 0 (the document fields alone would read)", project_text(zero_width)},
      {"a cel of the wrong length", project_text(short_cel)},
      {"a version-1 project has no layers", R"({"format":"kadro","version":1,"name":"a","width":1,"height":1,"pixels":[0]})"},
  };
  for (const auto& [label, text] : refused) {
    auto document = parse_compat_document(text);
    EXPECT_EQ(document.ok() ? "" : document.error(), "compatExportInvalid") << label;
  }
  EXPECT_EQ(parse_compat_document(std::string(kMaxBodyBytes + 1, ' ')).error(), "compatExportLimit");
}

}  // namespace
}  // namespace vintra::compat_export
