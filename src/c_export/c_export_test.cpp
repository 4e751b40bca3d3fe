#include "c_export/c_export.h"

#include <gtest/gtest.h>

#include "files/files_test_support.h"

namespace vintra {
namespace {

using testing_support::CommandScene;
using testing_support::read_file;

const std::string kSource =
    "/* Kadro C export: 0xAABBGGRR, row-major visible composites. */\n#include <stdint.h>\n\n"
    "static const uint32_t kadro_hero_data[1][1] = {\n  {\n    0x00000000u\n  }\n};\n";

TEST(CExportValidation, ChecksTheShapeOfTheText) {
  EXPECT_TRUE(validate_c_export(kSource));
  const std::pair<const char*, std::string> refused[] = {
      {"another first line", "/* other */\n#include <stdint.h>\n"},
      {"no include line", "/* Kadro C export: x */\n#include <stdint.h>"},
      {"a zero byte", kSource + std::string(1, '\0')},
      {"not UTF-8", kSource + "\xFF"},
      {"empty", ""},
  };
  for (const auto& [label, text] : refused) EXPECT_EQ(validate_c_export(text).error(), "cExportInvalid") << label;
  EXPECT_EQ(validate_c_export(std::string(kMaxCSourceBytes + 1, ' ')).error(), "cExportLimit");
}

TEST(CExportCommand, ReadsTheIdentifierHeader) {
  CommandScene scene;
  const std::pair<const char*, const char*> refused[] = {{"", "empty"}, {"a-b", "a dash"}, {"名字", "not ASCII"}};
  for (auto [value, label] : refused) {
    // A value that is not visible ASCII counts as absent; only "名字" is such a value.
    const Reply reply = scene.call_raw(run_export_c, kSource, {{"x-kadro-export-name", value}});
    EXPECT_EQ(reply.data, std::string(value) == "名字" ? "false" : "cExportInvalid") << label;
  }
  EXPECT_EQ(scene.call_raw(run_export_c, kSource, {{"x-kadro-export-name", std::string(65, 'a')}}).data, "cExportInvalid");
  EXPECT_EQ(scene.call_raw(run_export_c, kSource, {{"x-kadro-export-name", std::string(64, 'a')}}).data, "false");
  EXPECT_EQ(scene.call_raw(run_export_c, kSource, {}).data, "false");
  ASSERT_EQ(scene.dialogs.calls.size(), 3u);
  EXPECT_EQ(scene.dialogs.calls[0].proposed_name, "kadro_sprite.c");
  EXPECT_EQ(scene.dialogs.calls[1].proposed_name, std::string(64, 'a') + ".c");
  EXPECT_EQ(scene.dialogs.calls[2].proposed_name, "kadro_sprite.c");
  EXPECT_EQ(scene.dialogs.calls[2].filters[0].name, "C source");
  EXPECT_EQ(scene.dialogs.calls[2].filters[0].extensions, std::vector<std::string>{"c"});
}

TEST(CExportCommand, RefusesBeforeTheDialogAndWritesTheBytesUnchanged) {
  CommandScene scene;
  EXPECT_EQ(scene.call(run_export_c, R"({"content":"x"})").data, "cExportLimit");
  EXPECT_EQ(scene.call_raw(run_export_c, "/* not ours */", {}).data, "cExportInvalid");
  EXPECT_TRUE(scene.dialogs.calls.empty());
  scene.dialogs.answers.push_back(scene.folder / "hero.c");
  EXPECT_EQ(scene.call_raw(run_export_c, kSource, {{"x-kadro-export-name", "kadro_hero"}}).data, "true");
  EXPECT_EQ(read_file(scene.folder / "hero.c"), kSource);
}

}  // namespace
}  // namespace vintra
