#include "png_export/png_export.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include "files/files_test_support.h"
#include "app_state.h"

namespace vintra {
namespace {

using testing_support::read_file;
using testing_support::ScratchFolder;
using testing_support::ScriptedDialogs;

uint32_t be32(const std::string& s, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(s[at + i]);
  return v;
}

struct DecodedPng {
  uint32_t width = 0, height = 0;
  int bit_depth = 0, colour_type = 0, interlace = 0;
  std::vector<uint8_t> rgba;
};

// A decoder of its own (zlib and the five row filters), so that the check
// does not trust the library that wrote the file.
DecodedPng decode_rgba8(const std::string& png) {
  DecodedPng out;
  EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  std::string idat;
  for (size_t at = 8; at + 12 <= png.size();) {
    const uint32_t length = be32(png, at);
    const std::string type = png.substr(at + 4, 4);
    const std::string data = png.substr(at + 8, length);
    const uint32_t crc = be32(png, at + 8 + length);
    EXPECT_EQ(crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(png.data() + at + 4), length + 4), crc)
        << type;
    if (type == "IHDR") {
      out.width = be32(data, 0);
      out.height = be32(data, 4);
      out.bit_depth = static_cast<unsigned char>(data[8]);
      out.colour_type = static_cast<unsigned char>(data[9]);
      out.interlace = static_cast<unsigned char>(data[12]);
    } else if (type == "IDAT") {
      idat += data;
    }
    at += 12 + length;
  }
  const size_t stride = size_t{out.width} * 4;
  std::vector<uint8_t> raw((stride + 1) * out.height);
  uLongf raw_length = raw.size();
  EXPECT_EQ(uncompress(raw.data(), &raw_length, reinterpret_cast<const Bytef*>(idat.data()), idat.size()), Z_OK);
  EXPECT_EQ(raw_length, raw.size());
  out.rgba.resize(stride * out.height);
  for (size_t y = 0; y < out.height; ++y) {
    const uint8_t filter = raw[y * (stride + 1)];
    const uint8_t* in = &raw[y * (stride + 1) + 1];
    uint8_t* row = &out.rgba[y * stride];
    const uint8_t* up = y > 0 ? &out.rgba[(y - 1) * stride] : nullptr;
    for (size_t x = 0; x < stride; ++x) {
      const int a = x >= 4 ? row[x - 4] : 0;
      const int b = up ? up[x] : 0;
      const int c = (up && x >= 4) ? up[x - 4] : 0;
      int predicted = 0;
      switch (filter) {
        case 0: predicted = 0; break;
        case 1: predicted = a; break;
        case 2: predicted = b; break;
        case 3: predicted = (a + b) / 2; break;
        case 4: {
          const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
          predicted = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
          break;
        }
        default: ADD_FAILURE() << "filter " << int(filter);
      }
      row[x] = static_cast<uint8_t>(in[x] + predicted);
    }
  }
  return out;
}

TEST(PngExport, PixelsRoundTripExactlyIncludingTransparentColours) {
  const uint32_t width = 37, height = 11;
  std::vector<uint8_t> rgba(size_t{width} * height * 4);
  uint32_t seed = 12345;
  for (auto& byte : rgba) {
    seed = seed * 1103515245 + 12345;
    byte = static_cast<uint8_t>(seed >> 16);
  }
  for (size_t i = 3; i < rgba.size(); i += 16) rgba[i] = 0;  // transparent, colour kept
  for (size_t i = 7; i < rgba.size(); i += 16) rgba[i] = 1;  // nearly so
  auto png = encode_png_rgba(width, height, rgba);
  ASSERT_TRUE(png) << png.error();
  const DecodedPng decoded = decode_rgba8(*png);
  EXPECT_EQ(decoded.width, width);
  EXPECT_EQ(decoded.height, height);
  EXPECT_EQ(decoded.bit_depth, 8);
  EXPECT_EQ(decoded.colour_type, 6);
  EXPECT_EQ(decoded.interlace, 0);
  EXPECT_EQ(decoded.rgba, rgba);
}

// libpng leaves a failed write by longjmp: the writer's exception must be
// over by then, or it would stay live (and leak) with its handler skipped.
TEST(PngExport, AFailingWriterFailsTheEncodeAndLeavesNoExceptionBehind) {
  const std::vector<uint8_t> rgba(16 * 16 * 4, 0x7f);
  struct Case {
    const char* label;
    PngWriter write;
  };
  int calls = 0;
  const Case cases[] = {
      {"throws at once", [](std::string_view) -> bool { throw std::bad_alloc(); }},
      {"refuses at once", [](std::string_view) { return false; }},
      {"throws later", [&calls](std::string_view) -> bool {
         if (++calls > 2) throw std::runtime_error("disk gone");
         return true;
       }},
  };
  for (const Case& c : cases) {
    auto encoded = encode_png_rgba_to(16, 16, rgba, c.write);
    ASSERT_FALSE(encoded.ok()) << c.label;
    EXPECT_EQ(encoded.error(), kPngOutputFailed) << c.label;
    EXPECT_EQ(std::current_exception(), nullptr) << c.label;
    EXPECT_EQ(std::uncaught_exceptions(), 0) << c.label;
  }
  EXPECT_TRUE(encode_png_rgba(16, 16, rgba).ok());
}

TEST(PngExport, SizeLimits) {
  struct Case {
    uint32_t width, height;
    size_t length;
    bool ok;
  };
  const Case cases[] = {
      {1, 1, 4, true},          {1, 1, 3, false},         {1, 1, 5, false},
      {65'536, 128, 65'536ull * 128 * 4, true},           {65'536, 129, 65'536ull * 129 * 4, false},
      {65'537, 1, 65'537 * 4, false},                     {0, 1, 0, false},
      {1, 0, 0, false},         {2'896, 2'896, 2'896ull * 2'896 * 4, true},
      {UINT32_MAX, UINT32_MAX, 4, false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_exportable_rgba(c.width, c.height, c.length), c.ok) << c.width << "x" << c.height << " " << c.length;
}

class ExportPngCommand : public ::testing::Test {
 protected:
  ScratchFolder folder;
  ScriptedDialogs dialogs;
  AppState state{std::nullopt};
  CommandContext context{&state, HostServices{&dialogs, nullptr, nullptr, {}}};

  Reply call(const std::string& body) {
    Request request;
    request.window_label = "main";
    request.body = body;
    return run_export_png(request, context);
  }
};

TEST_F(ExportPngCommand, BadBuffersFailBeforeAnyDialog) {
  for (const char* body : {
           R"({"name":"a","width":1,"height":1,"rgba":[1,2,3]})",
           R"({"name":"a","width":0,"height":1,"rgba":[]})",
           R"({"name":"a","width":65536,"height":129,"rgba":[1,2,3,4]})",
           R"({"name":"a","width":65537,"height":1,"rgba":[1,2,3,4]})",
       }) {
    const Reply reply = call(body);
    EXPECT_EQ(reply.kind, Reply::Kind::Failure) << body;
    EXPECT_EQ(reply.data, "Invalid RGBA buffer") << body;
  }
  EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(ExportPngCommand, WritesTheChosenFileOrAnswersFalse) {
  const char* body = R"({"name":"","width":2,"height":1,"rgba":[255,0,0,0,1,2,3,128]})";
  const Reply cancelled = call(body);
  EXPECT_EQ(cancelled.kind, Reply::Kind::Json);
  EXPECT_EQ(cancelled.data, "false");
  ASSERT_EQ(dialogs.calls.size(), 1u);
  EXPECT_EQ(dialogs.calls[0].proposed_name, "Untitled.png");
  ASSERT_EQ(dialogs.calls[0].filters.size(), 1u);
  EXPECT_EQ(dialogs.calls[0].filters[0].name, "PNG");
  EXPECT_EQ(dialogs.calls[0].filters[0].extensions, std::vector<std::string>{"png"});

  dialogs.answers.push_back(folder / "out.png");
  const Reply written = call(body);
  EXPECT_EQ(written.data, "true");
  const DecodedPng decoded = decode_rgba8(read_file(folder / "out.png"));
  EXPECT_EQ(decoded.rgba, (std::vector<uint8_t>{255, 0, 0, 0, 1, 2, 3, 128}));

  dialogs.answers.push_back(folder / "missing" / "out.png");
  const Reply failed = call(body);
  EXPECT_EQ(failed.kind, Reply::Kind::Failure);
}

}  // namespace
}  // namespace vintra
