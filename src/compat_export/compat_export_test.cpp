#include "compat_export/compat_export.h"

#include <gtest/gtest.h>

#include <cmath>

#include "compat_export/compat_document.h"
#include "compat_export/compat_test_support.h"
#include "files/files_test_support.h"
#include "io/zip_test_support.h"

namespace vintra::compat_export {
namespace {

using testing_support::CommandScene;
using testing_support::numbered_project;
using testing_support::project_text;
using testing_support::read_file;
using testing_support::test_layer;
using Headers = std::vector<std::pair<std::string, std::string>>;

Headers headers(const std::string& format, Headers changes = {}) {
  Headers all = {{"x-kadro-export-format", format}, {"x-kadro-export-fps", "12"},   {"x-kadro-export-scale", "1"},
                 {"x-kadro-export-split", "false"}, {"x-kadro-export-names", "false"}, {"x-kadro-export-prefix", "sprite_"},
                 {"x-kadro-export-indices", "0,1"}};
  for (auto& [name, value] : changes) {
    bool replaced = false;
    for (auto& header : all) {
      if (header.first == name) {
        header.second = value;
        replaced = true;
      }
    }
    if (!replaced) all.emplace_back(name, value);
  }
  std::erase_if(all, [](const auto& header) { return header.second == "<absent>"; });
  return all;
}

TEST(CompatHeaders, NumbersAndFlagsReadStrictly) {
  const std::pair<const char*, double> numbers[] = {{"12", 12},   {"+0.5", 0.5}, {"-3", -3},     {".5", 0.5},
                                                    {"5.", 5},    {"1e2", 100},  {"1E-1", 0.1},  {"1e999", INFINITY},
                                                    {"1e-999", 0}, {"inf", INFINITY}, {"-Infinity", -INFINITY}};
  for (auto [text, value] : numbers) EXPECT_EQ(parse_decimal_number(text), value) << text;
  EXPECT_TRUE(std::isnan(*parse_decimal_number("NaN")));
  for (const char* bad : {"", "+", ".", "1e", "e5", "0x10", " 1", "1 ", "1,5", "nan(1)", "infinit", "--1"}) {
    EXPECT_FALSE(parse_decimal_number(bad).has_value()) << bad;
  }
  EXPECT_EQ(parse_unsigned32("+8"), 8u);
  EXPECT_EQ(parse_unsigned32("007"), 7u);
  EXPECT_EQ(parse_unsigned32("4294967295"), 4294967295u);
  for (const char* bad : {"", "+", "-0", "4294967296", "1.0", " 1"}) EXPECT_FALSE(parse_unsigned32(bad).has_value()) << bad;
}

TEST(CompatHeaders, IndicesAreCommaSeparatedDigits) {
  EXPECT_EQ(*parse_export_indices("0,+1,18446744073709551615"), (std::vector<uint64_t>{0, 1, 18446744073709551615u}));
  for (const char* bad : {"", "1,,2", "1, 2", ",1", "1,", "-1", "18446744073709551616", "1.0"}) {
    EXPECT_EQ(parse_export_indices(bad).ok() ? "" : parse_export_indices(bad).error(), "compatExportInvalid") << bad;
  }
  std::string long_list = "0";
  while (long_list.size() <= kMaxIndicesHeaderBytes) long_list += ",0";
  EXPECT_FALSE(parse_export_indices(long_list).ok());
}

TEST(CompatHeaders, PrefixIsPercentDecodedUtf8OfAtMost80Characters) {
  EXPECT_EQ(*decode_export_prefix("a%2Fb+c%20"), "a/b+c ");
  EXPECT_EQ(*decode_export_prefix("%E5%B8%A7"), "帧");
  EXPECT_EQ(*decode_export_prefix(""), "");
  EXPECT_EQ(*decode_export_prefix(std::string(80, 'x')), std::string(80, 'x'));
  std::string eighty_chinese;
  for (int i = 0; i < 80; ++i) eighty_chinese += "%E5%B8%A7";
  EXPECT_TRUE(decode_export_prefix(eighty_chinese).ok());
  for (const std::string& bad : {std::string("%"), std::string("%4"), std::string("%G0"), std::string("%+f"),
                                 std::string("%FF"), std::string(81, 'x'), std::string(961, 'x'),
                                 "%00" + std::string(80, 'x')}) {
    EXPECT_EQ(decode_export_prefix(bad).ok() ? "" : decode_export_prefix(bad).error(), "compatExportInvalid") << bad;
  }
}

class ExportCompatibleCommand : public ::testing::Test {
 protected:
  CommandScene scene;
  std::string project = project_text(numbered_project(2, 2, 1, 2));

  Reply call(const std::string& format, Headers changes = {}) {
    return scene.call_raw(run_export_compatible, project, headers(format, std::move(changes)));
  }
};

TEST_F(ExportCompatibleCommand, RefusesHeadersBeforeAnyDialog) {
  const std::pair<const char*, Headers> refused[] = {
      {"format in capitals", {{"x-kadro-export-format", "ZIP"}}},
      {"no format", {{"x-kadro-export-format", "<absent>"}}},
      {"no fps, even for zip", {{"x-kadro-export-fps", "<absent>"}}},
      {"fps that is not a number", {{"x-kadro-export-fps", "twelve"}}},
      {"negative scale", {{"x-kadro-export-scale", "-1"}}},
      {"split True", {{"x-kadro-export-split", "True"}}},
      {"names missing", {{"x-kadro-export-names", "<absent>"}}},
      {"a bad escape in the prefix", {{"x-kadro-export-prefix", "%zz"}}},
      {"an empty index list", {{"x-kadro-export-indices", "<absent>"}}},
      {"a space after a comma", {{"x-kadro-export-indices", "0, 1"}}},
      {"an index header that is not text", {{"x-kadro-export-indices", "0,\x80"}}},
  };
  for (const auto& [label, changes] : refused) EXPECT_EQ(call("zip", changes).data, "compatExportInvalid") << label;
  EXPECT_EQ(scene.call(run_export_compatible, R"({"format":"zip"})").data, "compatExportLimit");
  EXPECT_EQ(scene.call_raw(run_export_compatible, std::string(kMaxBodyBytes + 1, ' '), headers("zip")).data,
            "compatExportLimit");
  EXPECT_TRUE(scene.dialogs.calls.empty());
}

TEST_F(ExportCompatibleCommand, ChecksTheDocumentAndFormatRulesBeforeAnyDialog) {
  for (const char* fps : {"0.09999", "100.0001", "nan", "inf"}) {
    EXPECT_EQ(call("piskel", {{"x-kadro-export-fps", fps}}).data, "compatExportInvalid") << fps;
  }
  auto multiply = numbered_project(2, 2, 1, 1);
  multiply.layers = {test_layer("", true, "1", "multiply")};
  EXPECT_EQ(scene.call_raw(run_export_compatible, project_text(multiply), headers("piskel")).data, "compatExportInvalid");
  EXPECT_EQ(scene.call_raw(run_export_compatible, "{\"not\":\"a project\"}", headers("piskel")).data,
            "compatExportInvalid");
  EXPECT_EQ(call("zip", {{"x-kadro-export-indices", "0,2"}}).data, "compatExportInvalid");
  EXPECT_EQ(call("zip", {{"x-kadro-export-scale", "9"}}).data, "compatExportInvalid");
  EXPECT_TRUE(scene.dialogs.calls.empty());

  // The fps limits themselves pass, as does a scale the exchange project does not use.
  EXPECT_EQ(call("piskel", {{"x-kadro-export-fps", "0.1"}, {"x-kadro-export-scale", "99"}}).data, "false");
  EXPECT_EQ(call("piskel", {{"x-kadro-export-fps", "100"}}).data, "false");
}

TEST_F(ExportCompatibleCommand, AsksWhereWithTheFormatsFilterAndWrites) {
  EXPECT_EQ(call("piskel").data, "false");
  EXPECT_EQ(call("zip").data, "false");
  ASSERT_EQ(scene.dialogs.calls.size(), 2u);
  EXPECT_EQ(scene.dialogs.calls[0].proposed_name, "Hero.piskel");
  EXPECT_EQ(scene.dialogs.calls[0].filters[0].name, "vintra compatibility project");
  EXPECT_EQ(scene.dialogs.calls[0].filters[0].extensions, std::vector<std::string>{"piskel"});
  EXPECT_EQ(scene.dialogs.calls[1].proposed_name, "Hero-frames.zip");
  EXPECT_EQ(scene.dialogs.calls[1].filters[0].name, "Individual PNG frames");
  EXPECT_EQ(scene.dialogs.calls[1].filters[0].extensions, std::vector<std::string>{"zip"});

  scene.dialogs.answers.push_back(scene.folder / "hero.piskel");
  scene.dialogs.answers.push_back(scene.folder / "hero.zip");
  EXPECT_EQ(call("piskel").data, "true");
  EXPECT_EQ(call("zip", {{"x-kadro-export-indices", "+1,0,1"}, {"x-kadro-export-prefix", "f%2F"}}).data, "true");
  EXPECT_EQ(read_file(scene.folder / "hero.piskel").rfind(R"({"modelVersion":2,"piskel":{"description":"","fps":12.0,)", 0), 0u);
  const auto entries = testing_support::zip_entries(read_file(scene.folder / "hero.zip"));
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].name, "f_0.png");
  EXPECT_EQ(entries[2].name, "f_2.png");
}

}  // namespace
}  // namespace vintra::compat_export
