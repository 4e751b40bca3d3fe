#include "compat_export/frame_zip.h"

#include <gtest/gtest.h>

#include "compat_export/compat_test_support.h"
#include "compat_export/piskel_format.h"
#include "io/zip_test_support.h"

namespace vintra::compat_export {
namespace {

using testing_support::numbered_project;
using testing_support::project_text;
using testing_support::test_layer;
using testing_support::zip_entries;

Document document_of(const testing_support::TestProject& project) {
  auto document = parse_compat_document(project_text(project));
  EXPECT_TRUE(document.ok()) << document.error();
  return document.ok() ? *document : Document{};
}

std::vector<uint64_t> positions(size_t count) {
  std::vector<uint64_t> out(count);
  for (size_t i = 0; i < count; ++i) out[i] = i % 2;
  return out;
}

std::vector<std::string> names_of(const std::string& archive) {
  std::vector<std::string> names;
  for (const auto& entry : zip_entries(archive)) names.push_back(entry.name);
  return names;
}

TEST(FrameZipNames, NumberPositionsPaddedToTheirCount) {
  const Document one_layer = document_of(numbered_project(2, 2, 1, 2));
  auto ten = write_frame_zip(one_layer, positions(10), 1, false, false, "sprite_");
  ASSERT_TRUE(ten.ok()) << ten.error();
  const auto names = names_of(*ten);
  ASSERT_EQ(names.size(), 10u);
  EXPECT_EQ(names.front(), "sprite_00.png");
  EXPECT_EQ(names.back(), "sprite_09.png");
  EXPECT_EQ(names_of(*write_frame_zip(one_layer, positions(9), 1, false, false, "sprite_")).back(), "sprite_8.png");

  struct Case {
    const char* prefix;
    const char* first;
  };
  const Case prefixes[] = {{"", "0.png"}, {"   ", "Untitled0.png"}, {"a/b", "a_b0.png"}, {"帧", "帧0.png"}};
  for (const Case& c : prefixes) {
    EXPECT_EQ(names_of(*write_frame_zip(one_layer, positions(1), 1, false, false, c.prefix)).front(), c.first) << c.prefix;
  }
}

TEST(FrameZipNames, SplitLayersNameEachLayerAndCountFromOne) {
  auto project = numbered_project(2, 2, 2, 2);
  project.layers = {test_layer("Body", true, "1"), test_layer("body", true, "1")};
  const Document document = document_of(project);
  const auto names = names_of(*write_frame_zip(document, positions(10), 1, true, true, "sprite_"));
  ASSERT_EQ(names.size(), 20u);
  EXPECT_EQ(names[0], "Body_sprite_01.png");
  EXPECT_EQ(names[9], "Body_sprite_10.png");
  EXPECT_EQ(names[10], "body__l1_0_sprite_01.png");
  EXPECT_EQ(names[19], "body__l1_0_sprite_10.png");
}

TEST(FrameZipNames, LayerPartsAreUniqueWithoutRegardToCase) {
  auto layers = [](std::vector<const char*> names) {
    std::vector<Layer> out;
    for (const char* name : names) out.push_back(Layer{name, true, 1.0, std::nullopt});
    return out;
  };
  EXPECT_EQ(zip_layer_names(layers({"a", "b", "c"}), false), (std::vector<std::string>{"l0", "l1", "l2"}));
  EXPECT_EQ(zip_layer_names(layers(std::vector<const char*>(10, "x")), false).back(), "l09");
  EXPECT_EQ(zip_layer_names(layers({"Ä", "ä", "", "l2"}), true), (std::vector<std::string>{"Ä", "ä__l1_0", "l2", "l2__l3_0"}));
  EXPECT_EQ(zip_layer_names(layers({"x", "X", "x__l1_0"}), true), (std::vector<std::string>{"x", "X__l1_0", "x__l1_0__l2_0"}));
  EXPECT_EQ(zip_layer_names(layers({"a:b"}), true), (std::vector<std::string>{"a_b"}));
}

TEST(FrameZipNames, PartsAreCutOnWholeCharacters) {
  EXPECT_EQ(file_name_part(std::string(100, 'x'), 64), std::string(64, 'x'));
  EXPECT_EQ(file_name_part("像像像", 8), "像像");
  EXPECT_EQ(file_name_part(" . ", 64), "Untitled");
}

TEST(FrameZip, EntriesAreStoredUtf8NamedPngsOfEachCelAtScale) {
  auto project = numbered_project(2, 1, 2, 2);
  project.layers = {test_layer("底层", true, "1"), test_layer("顶层", true, "1")};
  const Document document = document_of(project);
  const std::vector<uint64_t> indices = {1, 0, 1};
  auto archive = write_frame_zip(document, indices, 3, true, true, "");
  ASSERT_TRUE(archive.ok()) << archive.error();
  const auto entries = zip_entries(*archive);
  ASSERT_EQ(entries.size(), 6u);
  EXPECT_EQ(entries[0].name, "底层_1.png");
  EXPECT_EQ(entries[5].name, "顶层_3.png");
  for (const auto& entry : entries) {
    EXPECT_EQ(entry.flags & zip::kFlagUtf8Names, zip::kFlagUtf8Names);
    EXPECT_EQ(entry.method, zip::kMethodStored);
  }
  // Layer 1 (top) at position 0 shows frame 1.
  EXPECT_EQ(entries[3].data, *piskel::encode_png_scaled(2, 1, document.frames[1].cels[1], 3));
  EXPECT_EQ(entries[4].data, *piskel::encode_png_scaled(2, 1, document.frames[0].cels[1], 3));
}

TEST(FrameZipValidation, ChecksInOrder) {
  const Document one_layer = document_of(numbered_project(2, 2, 1, 2));
  auto plain_layers = numbered_project(2, 2, 2, 2);
  const Document two_layers = document_of(plain_layers);
  struct Case {
    const char* label;
    const Document* document;
    std::vector<uint64_t> indices;
    uint32_t scale;
    bool split;
    const char* error;
  };
  const Case cases[] = {
      {"254 positions", &one_layer, positions(254), 1, false, nullptr},
      {"255 positions", &one_layer, positions(255), 1, false, "compatExportInvalid"},
      {"no position", &one_layer, {}, 1, false, "compatExportInvalid"},
      {"an index past the frames", &one_layer, {0, 2}, 1, false, "compatExportInvalid"},
      {"scale 0", &one_layer, {0}, 0, false, "compatExportInvalid"},
      {"scale 9", &one_layer, {0}, 9, false, "compatExportInvalid"},
      {"two layers unsplit", &two_layers, {0}, 1, false, "compatExportInvalid"},
      {"two layers split", &two_layers, {0}, 8, true, nullptr},
  };
  for (const Case& c : cases) {
    auto result = validate_frame_zip(*c.document, c.indices, c.scale, c.split);
    EXPECT_EQ(result.ok() ? "" : result.error(), c.error ? c.error : "") << c.label;
  }
  for (auto layer : {test_layer("", false, "1"), test_layer("", true, "0.5"), test_layer("", true, "1", "multiply")}) {
    auto project = numbered_project(2, 2, 1, 1);
    project.layers = {layer};
    EXPECT_EQ(validate_frame_zip(document_of(project), std::vector<uint64_t>{0}, 1, false).error(), "compatExportInvalid");
  }
  const Document big = document_of(numbered_project(1024, 1024, 1, 1));
  EXPECT_TRUE(validate_frame_zip(big, std::vector<uint64_t>(8, 0), 1, false));
  EXPECT_EQ(validate_frame_zip(big, std::vector<uint64_t>(9, 0), 1, false).error(), "compatExportLimit");
}

}  // namespace
}  // namespace vintra::compat_export
