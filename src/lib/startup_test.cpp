#include "lib/startup.h"

#include <gtest/gtest.h>
#include <png.h>

#include <fstream>
#include <iterator>


namespace vintra {
namespace {

std::vector<std::uint8_t> read_file(const std::string& relative) {
  std::ifstream in(std::string(VINTRA_SOURCE_DIR) + "/" + relative, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A 4x3 image in the given libpng format, encoded.
std::vector<std::uint8_t> encode(png_uint_32 format) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = 4;
  image.height = 3;
  image.format = format;
  if (format & PNG_FORMAT_FLAG_COLORMAP) image.colormap_entries = 4;
  std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image), 0x40);
  std::vector<std::uint8_t> colour_map(PNG_IMAGE_COLORMAP_SIZE(image), 0x80);
  png_alloc_size_t size = 0;
  png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, colour_map.data());
  std::vector<std::uint8_t> encoded(size);
  EXPECT_TRUE(png_image_write_to_memory(&image, encoded.data(), &size, 0, pixels.data(), 0, colour_map.data()));
  encoded.resize(size);
  return encoded;
}

TEST(DecodeBrandIcon, TheProgramsIconIs256SquareRgba) {
  auto icon = decode_brand_icon(read_file("icons/icon.png"));
  ASSERT_TRUE(std::holds_alternative<DecodedIcon>(icon)) << std::get<std::string>(icon);
  const DecodedIcon& decoded = std::get<DecodedIcon>(icon);
  EXPECT_EQ(decoded.width, 256u);
  EXPECT_EQ(decoded.height, 256u);
  EXPECT_EQ(decoded.rgba.size(), 262144u);
  EXPECT_EQ(decoded.rgba[3], 0) << "the corners are transparent";
}

TEST(DecodeBrandIcon, RefusesEveryOtherLayoutUnconverted) {
  struct Case {
    const char* what;
    png_uint_32 format;
  };
  const Case cases[] = {
      {"8-bit RGB", PNG_FORMAT_RGB},
      {"16-bit RGBA", PNG_FORMAT_LINEAR_RGB_ALPHA},
      {"palette", PNG_FORMAT_RGBA_COLORMAP},
      {"grey with alpha", PNG_FORMAT_GA},
  };
  for (const Case& c : cases) {
    auto icon = decode_brand_icon(encode(c.format));
    ASSERT_TRUE(std::holds_alternative<std::string>(icon)) << c.what;
    EXPECT_EQ(std::get<std::string>(icon), "Brand icon must be 8-bit RGBA") << c.what;
  }
  auto rgba = decode_brand_icon(encode(PNG_FORMAT_RGBA));
  ASSERT_TRUE(std::holds_alternative<DecodedIcon>(rgba));
  EXPECT_EQ(std::get<DecodedIcon>(rgba).rgba.size(), 4u * 3u * 4u);
}

TEST(DecodeBrandIcon, PassesDecoderErrorsOn) {
  std::vector<std::uint8_t> truncated = read_file("icons/icon.png");
  truncated.resize(100);
  for (const auto& bytes : {std::vector<std::uint8_t>{1, 2, 3}, truncated}) {
    auto icon = decode_brand_icon(bytes);
    ASSERT_TRUE(std::holds_alternative<std::string>(icon));
    EXPECT_FALSE(std::get<std::string>(icon).empty());
    EXPECT_NE(std::get<std::string>(icon), "Brand icon must be 8-bit RGBA");
  }
}

class FakeHost final : public DesktopHost {
 public:
  std::optional<std::string> prepare_error;
  std::optional<std::string> run_error;
  std::optional<std::string> prepare(int&, char**&) override { return prepare_error; }
  std::variant<int, std::string> run(AppContext context, const CommandTable&, AppState&) override {
    if (run_error) return *run_error;
    // The context arrives whole: table, grants and the decoded brand icon.
    bool complete = context.front_end.file_bytes("/index.html").has_value() && !context.grants.empty() &&
                    context.default_icon.width == 256;
    return complete ? 7 : 9;
  }
};

struct StartUp {
  std::vector<std::uint8_t> manifest = read_file("tests/fixtures/front-end/packed/frontend.manifest");
  std::vector<std::uint8_t> blob = read_file("tests/fixtures/front-end/packed/frontend.blob");
  std::vector<std::uint8_t> icon = read_file("icons/icon.png");
  EmbeddedData data() const { return {manifest, blob, icon}; }
  int run(FakeHost& host) const {
    char program[] = "vintra";
    char* argv[] = {program, nullptr};
    return vintra::run(1, argv, data(), {CommandTable{}, [](int, char**) { return std::shared_ptr<AppState>(); }}, host);
  }
};

TEST(RunDeathTest, EndsWithTheHostsStatus) {
  StartUp start_up;
  FakeHost host;
  EXPECT_EXIT(start_up.run(host), testing::ExitedWithCode(7), "");
}

TEST(RunDeathTest, FatalFailuresExitWith101AndTheirMessage) {
  {
    StartUp start_up;
    start_up.manifest = {'Z', '\n'};
    FakeHost host;
    EXPECT_EXIT(start_up.run(host), testing::ExitedWithCode(101),
                "unreadable line.*\n.*application context panicked during its creation");
  }
  {
    StartUp start_up;
    start_up.icon = encode(PNG_FORMAT_RGB);
    FakeHost host;
    EXPECT_EXIT(start_up.run(host), testing::ExitedWithCode(101),
                "Unable to decode vintra icon: Brand icon must be 8-bit RGBA");
  }
  {
    StartUp start_up;
    FakeHost host;
    host.prepare_error = "cannot open the display";
    EXPECT_EXIT(start_up.run(host), testing::ExitedWithCode(101), "Unable to start vintra: cannot open the display");
  }
  {
    StartUp start_up;
    FakeHost host;
    host.run_error = "no web view";
    EXPECT_EXIT(start_up.run(host), testing::ExitedWithCode(101), "Unable to start vintra: no web view");
  }
}

}  // namespace
}  // namespace vintra
