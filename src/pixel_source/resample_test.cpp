#include "pixel_source/resample.h"

#include <gtest/gtest.h>

#include <vector>

namespace vintra {
namespace {

PixelSource image(uint32_t width, uint32_t height, std::vector<uint8_t> rgba) {
  return PixelSource{width, height, std::move(rgba)};
}

// Each pixel's index in all four channels, opaque: tells which pixel went where.
PixelSource numbered(uint32_t width, uint32_t height) {
  PixelSource out{width, height, {}};
  for (uint32_t i = 0; i < width * height; ++i) out.rgba.insert(out.rgba.end(), {uint8_t(i), uint8_t(i), uint8_t(i), 255});
  return out;
}

std::vector<int> reds(const PixelSource& image) {
  std::vector<int> out;
  for (size_t i = 0; i < image.rgba.size(); i += 4) out.push_back(image.rgba[i]);
  return out;
}

TEST(ResamplePixelSource, NearestTakesThePixelUnderEachCentre) {
  const struct {
    uint32_t from_w, from_h, to_w, to_h;
    std::vector<int> picked;
  } cases[] = {
      {4, 1, 2, 1, {1, 3}},              // centres 1 and 3
      {3, 1, 2, 1, {0, 2}},              // centres 0.75 and 2.25
      {2, 1, 4, 1, {0, 0, 1, 1}},        // each pixel doubled
      {3, 1, 1, 1, {1}},                 // the middle one
      {2, 2, 1, 1, {3}},                 // centre (1, 1)
      {3, 2, 3, 2, {0, 1, 2, 3, 4, 5}},  // own size: a copy
      {1, 3, 1, 2, {0, 2}},              // centres 0.75 and 2.25, down the column
  };
  for (const auto& c : cases) {
    auto out = resample_pixel_source(numbered(c.from_w, c.from_h), c.to_w, c.to_h, "nearest");
    ASSERT_TRUE(out);
    EXPECT_EQ(out->width, c.to_w);
    EXPECT_EQ(out->height, c.to_h);
    EXPECT_EQ(reds(*out), c.picked) << c.from_w << "x" << c.from_h << " to " << c.to_w << "x" << c.to_h;
  }
}

TEST(ResamplePixelSource, NearestKeepsColourAndAlphaOfTransparentPixels) {
  auto out = resample_pixel_source(image(2, 1, {10, 20, 30, 0, 40, 50, 60, 7}), 4, 1, "nearest");
  ASSERT_TRUE(out);
  EXPECT_EQ(out->rgba, (std::vector<uint8_t>{10, 20, 30, 0, 10, 20, 30, 0, 40, 50, 60, 7, 40, 50, 60, 7}));
}

TEST(ResamplePixelSource, SmoothTable) {
  const struct {
    const char* name;
    PixelSource from;
    uint32_t to_w, to_h;
    std::vector<uint8_t> want;
  } cases[] = {
      // Taps beyond the edge take no part and halves round up:
      // alpha (255 + 0) / 2 = 127.5 becomes 128, and red stays full.
      {"opaque and clear red", image(2, 1, {255, 0, 0, 255, 255, 0, 0, 0}), 1, 1, {255, 0, 0, 128}},
      {"black and white average", image(2, 1, {0, 0, 0, 255, 255, 255, 255, 255}), 1, 1, {128, 128, 128, 255}},
      {"column of two", image(1, 2, {0, 0, 0, 255, 255, 255, 255, 255}), 1, 1, {128, 128, 128, 255}},
      {"own size is a copy", image(2, 1, {1, 2, 3, 4, 5, 6, 7, 0}), 2, 1, {1, 2, 3, 4, 5, 6, 7, 0}},
      {"all clear", image(2, 2, {9, 9, 9, 0, 200, 0, 0, 0, 0, 50, 0, 0, 1, 1, 1, 0}), 1, 1, {0, 0, 0, 0}},
      // An opaque pixel beside a clear one of another colour keeps its own
      // colour (premultiplied 100, 50 over alpha 128 gives 199, 100), where
      // plain averaging would halve it and mix in the clear pixel's blue.
      {"opaque beside clear", image(2, 1, {200, 100, 0, 255, 0, 0, 255, 0}), 1, 1, {199, 100, 0, 128}},
      // Enlarging: the end pixels keep their value, the middle is mixed.
      {"enlarged", image(2, 1, {0, 0, 0, 255, 200, 200, 200, 255}), 4, 1,
       {0, 0, 0, 255, 50, 50, 50, 255, 150, 150, 150, 255, 200, 200, 200, 255}},
  };
  for (const auto& c : cases) {
    auto out = resample_pixel_source(c.from, c.to_w, c.to_h, "smooth");
    ASSERT_TRUE(out) << c.name;
    EXPECT_EQ(out->rgba, c.want) << c.name;
  }
}

TEST(ResamplePixelSource, SmoothShrinksAFlatImageToTheSameColour) {
  PixelSource flat{301, 77, {}};
  for (size_t i = 0; i < size_t{301} * 77; ++i) flat.rgba.insert(flat.rgba.end(), {17, 99, 230, 255});
  auto out = resample_pixel_source(flat, 64, 13, "smooth");
  ASSERT_TRUE(out);
  for (size_t i = 0; i < out->rgba.size(); i += 4) {
    ASSERT_EQ(out->rgba[i], 17);
    ASSERT_EQ(out->rgba[i + 1], 99);
    ASSERT_EQ(out->rgba[i + 2], 230);
    ASSERT_EQ(out->rgba[i + 3], 255);
  }
}

TEST(ResamplePixelSource, SmoothGivesTheSameRowsWhateverTheWidth) {
  // Rows of distinct greys, flat across: a wide source and a narrow one must
  // shrink to the same columns. The wide one is large enough that its rows
  // do not all fit in memory as floats at once and are converted again.
  auto rows = [](uint32_t width) {
    PixelSource out{width, 2048, std::vector<uint8_t>(size_t{width} * 2048 * 4)};
    for (uint32_t y = 0; y < 2048; ++y) {
      const uint8_t grey = static_cast<uint8_t>((y * 37) % 256);
      for (uint32_t x = 0; x < width; ++x) {
        uint8_t* p = &out.rgba[(size_t{y} * width + x) * 4];
        p[0] = p[1] = p[2] = grey;
        p[3] = static_cast<uint8_t>(128 + y % 128);
      }
    }
    return out;
  };
  auto narrow = resample_pixel_source(rows(2), 2, 16, "smooth");
  auto wide = resample_pixel_source(rows(8192), 2, 16, "smooth");
  ASSERT_TRUE(narrow && wide);
  EXPECT_EQ(narrow->rgba, wide->rgba);
}

TEST(ResamplePixelSource, RefusesSizesAndMethodsOutsideTheOptions) {
  const PixelSource source = numbered(4, 4);
  const struct {
    uint32_t w, h;
    const char* method;
  } bad[] = {{1025, 10, "smooth"}, {10, 1025, "nearest"}, {0, 4, "smooth"}, {4, 0, "nearest"},
             {4, 4, "Smooth"},     {4, 4, ""},             {4, 4, "bilinear"}};
  for (const auto& c : bad) {
    auto out = resample_pixel_source(source, c.w, c.h, c.method);
    ASSERT_FALSE(out) << c.w << "x" << c.h << " " << c.method;
    EXPECT_EQ(out.error(), "pixelOptionsInvalid");
  }
  EXPECT_TRUE(resample_pixel_source(source, 1024, 1, "smooth"));
}

TEST(PreviewSize, LongerSideAtMost512) {
  const struct {
    uint32_t w, h, pw, ph;
  } cases[] = {{2000, 1000, 512, 256}, {300, 200, 300, 200}, {512, 512, 512, 512},
               {16384, 1, 512, 1},     {1, 16384, 1, 512},   {1000, 3, 512, 2}};
  for (const auto& c : cases) {
    const Size size = preview_size(c.w, c.h);
    EXPECT_EQ(size.width, c.pw) << c.w << "x" << c.h;
    EXPECT_EQ(size.height, c.ph) << c.w << "x" << c.h;
  }
}

}  // namespace
}  // namespace vintra
