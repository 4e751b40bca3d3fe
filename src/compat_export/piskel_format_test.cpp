#include "compat_export/piskel_format.h"

#include <gtest/gtest.h>

#include "compat_export/compat_test_support.h"
#include "io/base64.h"
#include "png_export/png_export.h"

namespace vintra::piskel {
namespace {

using testing_support::project_text;
using testing_support::test_layer;
using testing_support::TestProject;

compat_export::Document document_of(const TestProject& project) {
  auto document = compat_export::parse_compat_document(project_text(project));
  EXPECT_TRUE(document.ok()) << document.error();
  return document.ok() ? *document : compat_export::Document{};
}

TEST(PiskelNumbers, ShortestRoundTripTextWithPointZeroOnWholeValues) {
  const std::pair<double, const char*> cases[] = {
      {12, "12.0"},         {1, "1.0"},          {0, "0.0"},         {-0.0, "-0.0"},
      {10, "10.0"},         {100, "100.0"},      {0.1, "0.1"},        {0.5, "0.5"},
      {59.94, "59.94"},     {1.0 / 3, "0.3333333333333333"},         {12.345678, "12.345678"},
      {0.00001, "0.00001"}, {0.000001, "1e-6"},  {1.5e-7, "1.5e-7"},  {1e15, "1000000000000000.0"},
      {1e16, "1e16"},       {123456.5, "123456.5"},
  };
  for (auto [value, text] : cases) {
    EXPECT_EQ(json_double(value), text) << value;
    EXPECT_EQ(std::stod(json_double(value)), value) << text;
  }
}

TEST(PiskelWriter, WritesCompactSortedJsonWithOneChunkPerFrame) {
  TestProject project;
  project.layers = {test_layer("A\"b\\", true, "1")};
  project.frames = {{{0x11223344u, 0}}, {{0, 0x55667788u}}};
  auto file = write_piskel_file(document_of(project), 10);
  ASSERT_TRUE(file.ok()) << file.error();

  auto chunk = [](std::vector<uint8_t> rgba, int index) {
    const std::string png = *encode_png_rgba(2, 1, rgba);
    return R"({\"base64PNG\":\"data:image/png;base64,)" + base64_encode(png) + R"(\",\"layout\":[[)" +
           std::to_string(index) + "]]}";
  };
  const std::string expected =
      R"({"modelVersion":2,"piskel":{"description":"","fps":10.0,"height":1,"hiddenFrames":[],"layers":["{\"chunks\":[)" +
      chunk({0x11, 0x22, 0x33, 0x44, 0, 0, 0, 0}, 0) + "," + chunk({0, 0, 0, 0, 0x55, 0x66, 0x77, 0x88}, 1) +
      R"(],\"frameCount\":2,\"name\":\"A\\\"b\\\\\",\"opacity\":1.0}"],"name":"Hero","width":2}})";
  EXPECT_EQ(*file, expected);
}

TEST(PiskelWriter, HiddenLayersAreWrittenTransparentWithTheirPixels) {
  TestProject project;
  project.layers = {test_layer("shown", true, "0.25"), test_layer("hidden", false, "0.5", "normal")};
  project.frames = {{{0xFFFFFFFFu, 0}, {0x01020304u, 0}}};
  auto file = write_piskel_file(document_of(project), 0.1);
  ASSERT_TRUE(file.ok()) << file.error();
  EXPECT_NE(file->find(R"(\"name\":\"shown\",\"opacity\":0.25})"), std::string::npos);
  EXPECT_NE(file->find(R"(\"name\":\"hidden\",\"opacity\":0.0})"), std::string::npos);
  const std::string hidden_png = base64_encode(*encode_png_rgba(2, 1, std::vector<uint8_t>{1, 2, 3, 4, 0, 0, 0, 0}));
  EXPECT_NE(file->find(hidden_png), std::string::npos);
  EXPECT_NE(file->find("\"fps\":0.1,"), std::string::npos);
}

TEST(PiskelRecords, AbsentOptionalFieldsAreLeftOutAndPresentOnesSorted) {
  PiskelLayer layer;
  layer.name = "x";
  layer.frame_count = 3;
  EXPECT_EQ(write_piskel_layer(layer), R"({"frameCount":3,"name":"x","opacity":1.0})");
  layer.base64_png = "data:image/png;base64,AA==";
  layer.chunks = std::vector<Chunk>{{{{0, 1}, {2}}, "data:image/png;base64,QQ=="}};
  EXPECT_EQ(write_piskel_layer(layer),
            R"({"base64PNG":"data:image/png;base64,AA==","chunks":[{"base64PNG":"data:image/png;base64,QQ==","layout":[[0,1],[2]]}],"frameCount":3,"name":"x","opacity":1.0})");

  PiskelFile file;
  file.piskel.name = "n\n";
  file.piskel.width = 4;
  file.piskel.height = 5;
  file.piskel.hidden_frames = {"1", "\"x\""};
  EXPECT_EQ(write_piskel_file_json(file),
            R"({"modelVersion":2,"piskel":{"description":"","fps":12.0,"height":5,"hiddenFrames":[1,"x"],"layers":[],"name":"n\n","width":4}})");
}

TEST(PngScaled, EnlargesEachValueToABlockOfItsBytes) {
  const std::vector<uint32_t> values = {0x10203040u, 0x50607080u};
  auto png = encode_png_scaled(2, 1, values, 2);
  ASSERT_TRUE(png.ok());
  const std::vector<uint8_t> expected = {0x10, 0x20, 0x30, 0x40, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80,
                                         0x50, 0x60, 0x70, 0x80, 0x10, 0x20, 0x30, 0x40, 0x10, 0x20, 0x30, 0x40,
                                         0x50, 0x60, 0x70, 0x80, 0x50, 0x60, 0x70, 0x80};
  EXPECT_EQ(*png, *encode_png_rgba(4, 2, expected));
  EXPECT_EQ(*encode_png_scaled(2, 1, values, 1),
            *encode_png_rgba(2, 1, std::vector<uint8_t>{0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80}));
  EXPECT_FALSE(encode_png_scaled(3, 1, values, 1).ok());
}

}  // namespace
// ---- reading ----------------------------------------------------------------------

TEST(PiskelReader, OptionalFieldsTakeTheirDefaults) {
  auto file = read_piskel_file(R"({"modelVersion":2,"piskel":{"name":"a","width":8,"height":9,"layers":[]}})");
  ASSERT_TRUE(file) << file.error();
  EXPECT_EQ(file->model_version, 2u);
  EXPECT_EQ(file->piskel.name, "a");
  EXPECT_EQ(file->piskel.width, 8u);
  EXPECT_EQ(file->piskel.height, 9u);
  EXPECT_EQ(file->piskel.fps, 12.0);
  EXPECT_TRUE(file->piskel.layers.empty());
  EXPECT_EQ(file->piskel.description, "");
  EXPECT_TRUE(file->piskel.hidden_frames.empty());

  auto layer = read_piskel_layer(R"({"name":"l","frameCount":3})");
  ASSERT_TRUE(layer) << layer.error();
  EXPECT_EQ(layer->frame_count, 3u);
  EXPECT_EQ(layer->opacity, 1.0);
  EXPECT_FALSE(layer->chunks);
  EXPECT_FALSE(layer->base64_png);
}

TEST(PiskelReader, ReadsEveryFieldAndIgnoresUnknownKeysAtEveryLevel) {
  auto file = read_piskel_file(
      R"( {"x":[1,{"y":2}],"modelVersion":1,"piskel":{"description":"d\u00e9","fps":0.5,"height":1,)"
      R"("hiddenFrames":[null, "" ,3,{"a":[]}],"layers":["{\"k\":1}","[]"],"name":"n","width":2,"more":null}} )");
  ASSERT_TRUE(file) << file.error();
  EXPECT_EQ(file->model_version, 1u);
  EXPECT_EQ(file->piskel.description, "d\xC3\xA9");
  EXPECT_EQ(file->piskel.fps, 0.5);
  EXPECT_EQ(file->piskel.hidden_frames, (std::vector<std::string>{"null", R"("")", "3", R"({"a":[]})"}));
  EXPECT_EQ(file->piskel.layers, (std::vector<std::string>{R"({"k":1})", "[]"}));

  auto layer = read_piskel_layer(
      R"({"name":"l","frameCount":18446744073709551615,"opacity":-0.0,"base64PNG":"data:x","chunks":[)"
      R"({"layout":[[0,1],[2,3]],"base64PNG":"data:y","z":true},{"layout":[],"base64PNG":""}],"w":0})");
  ASSERT_TRUE(layer) << layer.error();
  EXPECT_EQ(layer->frame_count, UINT64_MAX);
  EXPECT_EQ(layer->base64_png, "data:x");
  ASSERT_TRUE(layer->chunks);
  ASSERT_EQ(layer->chunks->size(), 2u);
  EXPECT_EQ((*layer->chunks)[0].layout, (std::vector<std::vector<uint64_t>>{{0, 1}, {2, 3}}));
  EXPECT_EQ((*layer->chunks)[0].base64_png, "data:y");
  EXPECT_TRUE((*layer->chunks)[1].layout.empty());
}

TEST(PiskelReader, AnyFaultMakesTheWholeTextUnreadable) {
  const std::string top = R"({"modelVersion":2,"piskel":{"name":"a","width":8,"height":9,"layers":[]}})";
  auto replaced = [&](std::string_view from, std::string_view to) {
    std::string text = top;
    return text.replace(text.find(from), from.size(), to);
  };
  const std::string files[] = {
      replaced(R"("width":8)", R"("width":8.0)"),
      replaced(R"("width":8)", R"("width":8e0)"),
      replaced(R"("width":8)", R"("width":-8)"),
      replaced(R"("width":8)", R"("width":4294967296)"),
      replaced(R"("name":"a")", R"("name":"a","name":"a")"),
      replaced(R"("modelVersion":2)", R"("modelVersion":2,"modelVersion":2)"),
      replaced(R"("layers":[])", R"("layers":[1])"),
      replaced(R"("layers":[])", R"("layers":{})"),
      replaced(R"("layers":[])", R"("layers":[],"fps":"12")"),
      replaced(R"("layers":[])", R"("layers":[],"fps":null)"),
      replaced(R"("layers":[])", R"("layers":[],"hiddenFrames":{})"),
      replaced(R"("layers":[])", R"("layers":[],"description":1)"),
      replaced(R"("name":"a",)", ""),
      replaced(R"("modelVersion":2,)", ""),
      top + "x",
      top + "{}",
      top.substr(0, top.size() - 1),
      replaced(R"("a")", "\"\xFF\""),
      R"({"modelVersion":2,"piskel":[]})",
      "[]",
      "",
  };
  for (const std::string& text : files) EXPECT_FALSE(read_piskel_file(text)) << text;
  EXPECT_TRUE(read_piskel_file(top + " \n\t"));

  const char* layers[] = {
      R"({"name":"l"})",
      R"({"name":"l","frameCount":1.0})",
      R"({"name":"l","frameCount":-1})",
      R"({"name":"l","frameCount":18446744073709551616})",
      R"({"name":"l","frameCount":1,"frameCount":1})",
      R"({"name":"l","frameCount":1,"opacity":"1"})",
      R"({"name":"l","frameCount":1,"chunks":{}})",
      R"({"name":"l","frameCount":1,"chunks":[{"layout":[[0]]}]})",
      R"({"name":"l","frameCount":1,"chunks":[{"base64PNG":""}]})",
      R"({"name":"l","frameCount":1,"chunks":[{"layout":[0],"base64PNG":""}]})",
      R"({"name":"l","frameCount":1,"chunks":[{"layout":[[0.5]],"base64PNG":""}]})",
      R"({"name":"l","frameCount":1,"chunks":[{"layout":[[0]],"layout":[[0]],"base64PNG":""}]})",
      R"({"name":"l","frameCount":1,"base64PNG":7})",
  };
  for (const char* text : layers) EXPECT_FALSE(read_piskel_layer(text)) << text;
}

}  // namespace vintra::piskel
