#include "lib/json_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vintra {
namespace {

TEST(JsonWriter, EscapesStringsForJson) {
  struct Case {
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {"", R"("")"},
      {"plain", R"("plain")"},
      {"quote\" backslash\\", R"("quote\" backslash\\")"},
      {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
      {std::string("\x00\x01\x1F", 3), R"("\u0000\u0001\u001f")"},
      {"\x7F", "\"\x7F\""},
      {"slash / stays", R"("slash / stays")"},
      {"像素 \xE2\x80\xA8\xE2\x80\xA9", "\"像素 \xE2\x80\xA8\xE2\x80\xA9\""},
      {"\xF0\x9F\x98\x80", "\"\xF0\x9F\x98\x80\""},
      // Bytes that are not UTF-8 would break the page's parse.
      {"a\xFF" "b", "\"a\xEF\xBF\xBD" "b\""},
      {"\xC3", "\"\xEF\xBF\xBD\""},
      {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
  };
  for (const Case& c : cases) EXPECT_EQ(json_string(c.text), c.expected) << c.text;
}

TEST(JsonWriter, WritesRecordsInDeclarationOrderWithNesting) {
  JsonWriter w;
  w.begin_object();
  w.key("fileId").number(uint64_t{18446744073709551615u});
  w.key("fileName").string("a.vintra");
  w.key("warnings").begin_array().string("x").string("y").end_array();
  w.key("empty").begin_array().end_array();
  w.key("nested").begin_object().key("ok").boolean(true).key("none").null().end_object();
  w.key("signed").number(int64_t{-3});
  w.end_object();
  EXPECT_EQ(w.text(),
            R"({"fileId":18446744073709551615,"fileName":"a.vintra","warnings":["x","y"],"empty":[],)"
            R"("nested":{"ok":true,"none":null},"signed":-3})");
}

TEST(JsonWriter, WritesRealsAndNumberLists) {
  JsonWriter w;
  w.begin_array().real(1).real(0.5).real(0.35).real(0).real(1e-7).end_array();
  EXPECT_EQ(w.text(), "[1,0.5,0.35,0,1e-07]");

  const std::vector<uint32_t> pixels = {0, 4278190335u, 4294967295u, 7};
  JsonWriter list;
  list.begin_object().key("cel").number_array(pixels).key("none").number_array({}).end_object();
  EXPECT_EQ(list.text(), R"({"cel":[0,4278190335,4294967295,7],"none":[]})");
}

TEST(JsonWriter, WritesRgbaImages) {
  std::vector<uint8_t> all(256);
  for (int i = 0; i < 256; ++i) all[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
  std::string expected_numbers;
  for (int i = 0; i < 256; ++i) expected_numbers += (i ? "," : "") + std::to_string(i);

  JsonWriter w;
  w.byte_array(all);
  EXPECT_EQ(w.text(), "[" + expected_numbers + "]");

  const std::vector<uint8_t> pixel = {255, 0, 10, 128};
  EXPECT_EQ(rgba_image_json("sprite", 1, 1, pixel), R"({"name":"sprite","width":1,"height":1,"rgba":[255,0,10,128]})");
  EXPECT_EQ(rgba_image_json(std::nullopt, 0, 0, {}), R"({"width":0,"height":0,"rgba":[]})");
}

}  // namespace
}  // namespace vintra
