#include "pixel_source/decode_pixel_source.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "pixel_source/exif_orientation.h"
#include "pixel_source/pixel_source_test_support.h"

namespace vintra {
namespace {

using namespace pixel_source_testing;

struct Rgba {
  int r, g, b, a;
};

Rgba pixel_at(const PixelSource& image, uint32_t x, uint32_t y) {
  const uint8_t* p = &image.rgba[(size_t{y} * image.width + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

// Within a couple of steps: what a JPEG at quality 100 gives back.
void expect_near(Rgba got, Rgba want, const std::string& where) {
  EXPECT_LE(std::abs(got.r - want.r), 3) << where << " r=" << got.r;
  EXPECT_LE(std::abs(got.g - want.g), 3) << where << " g=" << got.g;
  EXPECT_LE(std::abs(got.b - want.b), 3) << where << " b=" << got.b;
  EXPECT_EQ(got.a, want.a) << where;
}

TEST(DecodePixelSource, PhotoTurnedByExiftoolIsDecodedUpright) {
  // 200 x 100, a red 16 x 16 marker at the top-left as stored, orientation 6
  // (set with exiftool): seen upright it is 100 x 200 with the marker at the
  // top-right.
  auto decoded = decode_pixel_source(read_fixture("orientation-6.jpg"));
  ASSERT_TRUE(decoded) << decoded.error();
  EXPECT_EQ(decoded->width, 100u);
  EXPECT_EQ(decoded->height, 200u);
  expect_near(pixel_at(*decoded, 99, 0), {255, 0, 0, 255}, "top-right");
  expect_near(pixel_at(*decoded, 0, 0), {0x20, 0x40, 0xc0, 255}, "top-left");
  expect_near(pixel_at(*decoded, 99, 199), {0x20, 0x40, 0xc0, 255}, "bottom-right");
}

TEST(DecodePixelSource, KindComesFromTheBytesNotTheName) {
  auto jpeg = decode_pixel_source(read_fixture("jpeg-named.png"));
  ASSERT_TRUE(jpeg) << jpeg.error();
  EXPECT_EQ(jpeg->width, 8u);
  expect_near(pixel_at(*jpeg, 3, 2), {0, 255, 0, 255}, "jpeg named .png");

  auto gif = decode_pixel_source(read_fixture("gif-named.png"));
  ASSERT_FALSE(gif);
  EXPECT_EQ(gif.error(), "pixelSourceInvalid");
}

TEST(DecodePixelSource, RefusesWhatIsNotAnImageItCanRead) {
  const std::string jpeg = encode_jpeg(flat_jpeg(16, 16, {10, 20, 30}));
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"text", "hello, this is not an image"},
      {"JPEG start only", std::string("\xff\xd8\xff", 3)},
      {"JPEG cut inside its header", jpeg.substr(0, 40)},
      {"BMP", std::string("BM\x36\x00\x00\x00", 6)},
  };
  for (const auto& c : cases) {
    auto decoded = decode_pixel_source(c.bytes);
    ASSERT_FALSE(decoded) << c.name;
    EXPECT_EQ(decoded.error(), "pixelSourceInvalid") << c.name;
  }
}

TEST(DecodePixelSource, SizeLimitsAreCheckedBeforeDecoding) {
  const std::string small = encode_jpeg(flat_jpeg(16, 16, {10, 20, 30}));
  const struct {
    uint32_t width, height;
  } over[] = {{16'385, 1}, {1, 16'385}, {5'000, 4'000}, {16'384, 1'025}};
  for (const auto& size : over) {
    auto decoded = decode_pixel_source(with_frame_size(small, size.width, size.height));
    ASSERT_FALSE(decoded) << size.width << "x" << size.height;
    EXPECT_EQ(decoded.error(), "pixelSourceLimit") << size.width << "x" << size.height;
  }
  auto none = decode_pixel_source(with_frame_size(small, 16, 0));
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error(), "pixelSourceLimit");

  auto too_long = decode_pixel_source(small + std::string(kMaxPixelSourceFileBytes, '\0'));
  ASSERT_FALSE(too_long);
  EXPECT_EQ(too_long.error(), "pixelSourceLimit");
}

TEST(DecodePixelSource, DecoderMemoryIsCheckedBeforeDecoding) {
  // Files of several scans hold every coefficient until the end: 128 bytes
  // per 8 x 8 block of each component. Seven components of 4096 x 4096 need
  // 234,881,024 bytes, over the decoder's 201,326,592; four (CMYK) need
  // 134,217,728 and decode (the missing data comes out as flat grey).
  JpegPlan seven = flat_jpeg(8, 8, {1, 2, 3, 4, 5, 6, 7});
  seven.progressive = true;
  auto over = decode_pixel_source(with_frame_size(encode_jpeg(seven), 4096, 4096));
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error(), "pixelSourceLimit");

  JpegPlan four = flat_jpeg(8, 8, {1, 2, 3, 4});
  four.progressive = true;
  auto within = decode_pixel_source(with_frame_size(encode_jpeg(four), 4096, 4096));
  ASSERT_TRUE(within) << within.error();
  EXPECT_EQ(within->width, 4096u);
}

TEST(DecodePixelSource, JpegScansAreCountedAsTheyAreRead) {
  // Each scan is a pass over the whole image however short it is: 100,000
  // scans of 33 bytes after a 1,024 x 1,024 picture were all decoded, one
  // after another. The decoder stops at the first scan past the limit.
  JpegPlan plan = flat_jpeg(64, 48, {12, 200, 90});
  const std::string sequential = encode_jpeg(plan);
  plan.progressive = true;
  const std::string progressive = encode_jpeg(plan);
  JpegPlan large = flat_jpeg(1024, 1024, {12, 200, 90});
  large.progressive = true;
  const size_t limit = kMaxPixelSourceJpegScans;
  const struct {
    const char* name;
    std::string bytes;
    size_t scans;
    // Empty when the file opens.
    std::string error;
  } cases[] = {
      {"libjpeg's progression", progressive, 10, ""},
      {"as many scans as allowed", with_scans(progressive, limit), limit, ""},
      {"one scan more", with_scans(progressive, limit + 1), limit + 1, "pixelSourceLimit"},
      {"100,000 scans", with_scans(encode_jpeg(large), 100'000), 100'000, "pixelSourceLimit"},
      // A file of one scan is read to its end in jpeg_finish_decompress,
      // which does not call the monitor: a second scan there is an error.
      {"one scan followed by more", with_scans(sequential, 3), 3, "pixelSourceInvalid"},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(scan_count(c.bytes), c.scans) << c.name;
    auto decoded = decode_pixel_source(c.bytes);
    EXPECT_EQ(decoded ? std::string() : decoded.error(), c.error) << c.name;
    if (!decoded || !c.error.empty()) continue;
    EXPECT_EQ(decoded->width, 64u) << c.name;
    EXPECT_EQ(decoded->height, 48u) << c.name;
    expect_near(pixel_at(*decoded, 0, 0), {12, 200, 90, 255}, c.name);
    expect_near(pixel_at(*decoded, 63, 47), {12, 200, 90, 255}, c.name);
  }
}

TEST(DecodePixelSource, LargestAllowedShapeDecodes) {
  auto decoded = decode_pixel_source(encode_jpeg(flat_jpeg(16'384, 1'024, {200, 100, 50})));
  ASSERT_TRUE(decoded) << decoded.error();
  EXPECT_EQ(decoded->width, 16'384u);
  EXPECT_EQ(decoded->height, 1'024u);
  expect_near(pixel_at(*decoded, 16'383, 1'023), {200, 100, 50, 255}, "last pixel");
}

TEST(DecodePixelSource, ColourSpacesAllBecomeRgba) {
  JpegPlan grey = flat_jpeg(8, 8, {90});
  JpegPlan rgb = flat_jpeg(8, 8, {250, 128, 5});
  rgb.stored = JCS_RGB;
  JpegPlan progressive = flat_jpeg(24, 8, {12, 200, 90});
  progressive.progressive = true;
  // Red as stored by Adobe: no cyan (255), full magenta and yellow (0), no black (255).
  JpegPlan cmyk = flat_jpeg(8, 8, {255, 0, 0, 255});
  JpegPlan ycck = cmyk;
  ycck.stored = JCS_YCCK;
  // Half black over no colour: grey 128.
  JpegPlan grey_ink = flat_jpeg(8, 8, {255, 255, 255, 128});
  const struct {
    const char* name;
    std::string bytes;
    Rgba want;
  } cases[] = {
      {"grey", encode_jpeg(grey), {90, 90, 90, 255}},
      {"RGB stored as RGB", encode_jpeg(rgb), {250, 128, 5, 255}},
      {"progressive", encode_jpeg(progressive), {12, 200, 90, 255}},
      {"CMYK", encode_jpeg(cmyk), {255, 0, 0, 255}},
      {"YCCK", encode_jpeg(ycck), {255, 0, 0, 255}},
      {"CMYK black ink", encode_jpeg(grey_ink), {128, 128, 128, 255}},
  };
  for (const auto& c : cases) {
    auto decoded = decode_pixel_source(c.bytes);
    ASSERT_TRUE(decoded) << c.name << ": " << decoded.error();
    expect_near(pixel_at(*decoded, 5, 3), c.want, c.name);
  }
}

TEST(DecodePixelSource, CmykFileFromImageMagickKeepsItsColours) {
  // ImageMagick writes CMYK as YCCK with Adobe's inverted ink values.
  auto decoded = decode_pixel_source(read_fixture("cmyk-red-blue.jpg"));
  ASSERT_TRUE(decoded) << decoded.error();
  expect_near(pixel_at(*decoded, 2, 2), {255, 0, 0, 255}, "red half");
  expect_near(pixel_at(*decoded, 13, 5), {0, 0, 255, 255}, "blue half");
}

TEST(DecodePixelSource, EveryOrientationFromTheExifBlock) {
  // 3 x 2 stored, a distinct grey per pixel: 0 40 80 / 120 160 200.
  JpegPlan plan;
  plan.width = 3;
  plan.height = 2;
  plan.components = 1;
  plan.stored = JCS_GRAYSCALE;
  plan.pixels = {0, 40, 80, 120, 160, 200};
  // Upright, row by row.
  const std::vector<int> upright[9] = {
      {},
      {0, 40, 80, 120, 160, 200},   // 1
      {80, 40, 0, 200, 160, 120},   // 2 mirrored
      {200, 160, 120, 80, 40, 0},   // 3 half turn
      {120, 160, 200, 0, 40, 80},   // 4 flipped
      {0, 120, 40, 160, 80, 200},   // 5 transposed
      {120, 0, 160, 40, 200, 80},   // 6 quarter clockwise
      {200, 80, 160, 40, 120, 0},   // 7 transversed
      {80, 200, 40, 160, 0, 120},   // 8 quarter anticlockwise
  };
  for (uint16_t orientation = 1; orientation <= 8; ++orientation) {
    for (bool big_endian : {true, false}) {
      plan.app1 = exif_with_orientation(orientation, big_endian);
      auto decoded = decode_pixel_source(encode_jpeg(plan));
      ASSERT_TRUE(decoded) << orientation;
      const bool swapped = orientation >= 5;
      ASSERT_EQ(decoded->width, swapped ? 2u : 3u) << orientation;
      for (size_t i = 0; i < 6; ++i) {
        const int got = decoded->rgba[i * 4];
        EXPECT_LE(std::abs(got - upright[orientation][i]), 3) << "orientation " << orientation << " pixel " << i;
      }
    }
  }
}

std::string read_png_fixture(const std::string& name) {
  std::ifstream in(std::filesystem::path(VINTRA_SOURCE_DIR) / "tests/fixtures/png" / name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(DecodePixelSource, PngKeepsItsAlphaAndTurnsUprightByItsExifChunk) {
  // 6 x 3, half-transparent blue with a red pixel at the top-left as stored,
  // orientation 6 written by exiftool into an eXIf chunk.
  auto decoded = decode_pixel_source(read_fixture("orientation-6.png"));
  ASSERT_TRUE(decoded) << decoded.error();
  EXPECT_EQ(decoded->width, 3u);
  EXPECT_EQ(decoded->height, 6u);
  const Rgba red = pixel_at(*decoded, 2, 0);
  EXPECT_EQ((std::vector<int>{red.r, red.g, red.b, red.a}), (std::vector<int>{255, 0, 0, 255}));
  const Rgba blue = pixel_at(*decoded, 0, 0);
  EXPECT_EQ((std::vector<int>{blue.r, blue.g, blue.b, blue.a}), (std::vector<int>{0x20, 0x40, 0xc0, 0x80}));
}

TEST(DecodePixelSource, PngExifWithOrWithoutTheJpegPrefix) {
  // Two pixels side by side: turned a quarter anticlockwise (8), the right one comes first.
  const std::vector<uint8_t> rgba = {1, 2, 3, 255, 9, 8, 7, 255};
  const std::string block = exif_with_orientation(8, false);
  const struct {
    const char* name;
    std::string exif;
    uint32_t width;
    int first;
  } cases[] = {
      {"TIFF structure", block.substr(6), 1, 9},
      {"with Exif prefix", block, 1, 9},
      {"none", "", 2, 1},
      {"unreadable", "junk", 2, 1},
  };
  for (const auto& c : cases) {
    auto decoded = decode_pixel_source(make_png(2, 1, rgba, c.exif));
    ASSERT_TRUE(decoded) << c.name << ": " << decoded.error();
    EXPECT_EQ(decoded->width, c.width) << c.name;
    EXPECT_EQ(decoded->rgba[0], c.first) << c.name;
  }
}

TEST(DecodePixelSource, PngLimitsAndRefusals) {
  const std::string small = make_png(2, 2, std::vector<uint8_t>(16, 200));
  const struct {
    const char* name;
    std::string bytes;
    const char* text;
  } cases[] = {
      {"16,385 x 1", with_png_size(small, 16'385, 1), "pixelSourceLimit"},
      {"5,000 x 4,000", with_png_size(small, 5'000, 4'000), "pixelSourceLimit"},
      {"no rows", with_png_size(small, 2, 0), "pixelSourceLimit"},
      {"animated", read_png_fixture("animated-2x2.png"), "pixelSourceInvalid"},
      {"truncated", read_png_fixture("truncated.png"), "pixelSourceInvalid"},
      {"signature only", small.substr(0, 8), "pixelSourceInvalid"},
  };
  for (const auto& c : cases) {
    auto decoded = decode_pixel_source(c.bytes);
    ASSERT_FALSE(decoded) << c.name;
    EXPECT_EQ(decoded.error(), c.text) << c.name;
  }
  // The largest side allowed is accepted when the pixel count fits.
  std::vector<uint8_t> row(size_t{16'384} * 4, 0);
  for (size_t i = 3; i < row.size(); i += 4) row[i] = 255;
  auto wide = decode_pixel_source(make_png(16'384, 1, row));
  ASSERT_TRUE(wide) << wide.error();
  EXPECT_EQ(wide->width, 16'384u);
}

TEST(ExifOrientation, UnreadableBlocksMeanAsStored) {
  auto tiff_of = [](const std::string& exif) {
    return std::vector<uint8_t>(exif.begin() + 6, exif.end());
  };
  std::vector<uint8_t> good = tiff_of(exif_with_orientation(6));
  EXPECT_EQ(exif_orientation(good), 6);
  EXPECT_EQ(exif_orientation(tiff_of(exif_with_orientation(6, false))), 6);
  EXPECT_EQ(exif_orientation(tiff_of(exif_with_orientation(0))), 1);
  EXPECT_EQ(exif_orientation(tiff_of(exif_with_orientation(9))), 1);
  for (size_t cut = 0; cut < good.size() - 4; ++cut) {
    // Cut anywhere before the value: never read past the end, never a guess.
    std::vector<uint8_t> short_block(good.begin(), good.begin() + static_cast<long>(cut));
    EXPECT_EQ(exif_orientation(short_block), 1) << cut;
  }
  std::vector<uint8_t> far_directory = good;
  far_directory[7] = 0xF0;  // the first directory lies beyond the block
  EXPECT_EQ(exif_orientation(far_directory), 1);
  std::vector<uint8_t> wrong_magic = good;
  wrong_magic[3] = 43;
  EXPECT_EQ(exif_orientation(wrong_magic), 1);
}

}  // namespace
}  // namespace vintra
