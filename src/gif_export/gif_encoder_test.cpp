#include "gif_export/gif_encoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>

#include "gif_export/gif_lzw.h"
#include "gif_export/gif_test_support.h"

namespace vintra {
namespace {

using testing_support::decode_gif;
using testing_support::frames_in_pillow;

GifFrame frame_of(uint32_t width, uint32_t height, uint32_t duration_ms = 100) {
  return GifFrame{std::vector<uint8_t>(size_t{width} * height * 4), duration_ms};
}

void set_pixel(GifFrame& frame, size_t index, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  frame.rgba[index * 4] = r;
  frame.rgba[index * 4 + 1] = g;
  frame.rgba[index * 4 + 2] = b;
  frame.rgba[index * 4 + 3] = a;
}

// The frame as the file should show it: alpha cut at 128, transparent 0 0 0 0.
std::vector<uint8_t> after_cut(const GifFrame& frame) {
  std::vector<uint8_t> out = frame.rgba;
  for (size_t i = 0; i < out.size(); i += 4) {
    if (out[i + 3] >= 128) {
      out[i + 3] = 255;
    } else {
      out[i] = out[i + 1] = out[i + 2] = out[i + 3] = 0;
    }
  }
  return out;
}

TEST(GifValidation, LimitsInTheOrderOfTheTable) {
  struct Case {
    const char* label;
    uint32_t width, height;
    size_t frames;
    bool ok;
  };
  const Case cases[] = {
      {"254 frames of 16x16", 16, 16, 254, true},      {"255 frames", 16, 16, 255, false},
      {"no frame", 16, 16, 0, false},                   {"1024x1024 x 4", 1024, 1024, 4, true},
      {"1024x1024 x 5", 1024, 1024, 5, false},          {"width 0", 0, 1, 1, false},
      {"height 1025", 1, 1025, 1, false},
  };
  for (const Case& c : cases) {
    std::vector<GifFrame> frames(c.frames, frame_of(c.width, c.height));
    auto result = validate_gif(c.width, c.height, frames);
    EXPECT_EQ(result.ok(), c.ok) << c.label;
    if (!c.ok) {
      EXPECT_EQ(result.error(), "Invalid GIF dimensions or frame count") << c.label;
    }
  }

  std::vector<GifFrame> frames(3, frame_of(2, 2));
  EXPECT_TRUE(validate_gif(2, 2, frames));
  frames[1].duration_ms = 9;
  EXPECT_EQ(validate_gif(2, 2, frames).error(), "Invalid GIF frame data");
  frames[1].duration_ms = 10001;
  EXPECT_EQ(validate_gif(2, 2, frames).error(), "Invalid GIF frame data");
  frames[1].duration_ms = 10000;
  frames[2].rgba.pop_back();
  EXPECT_EQ(validate_gif(2, 2, frames).error(), "Invalid GIF frame data");
  // The dimensions come before any frame's data.
  EXPECT_EQ(validate_gif(0, 2, frames).error(), "Invalid GIF dimensions or frame count");
  EXPECT_EQ(encode_gif(2, 2, frames).error(), "Invalid GIF frame data");
}

TEST(GifDelay, RoundsToTheNearestHundredthHalvesUp) {
  const std::pair<uint32_t, uint16_t> cases[] = {{10, 1}, {14, 1}, {15, 2}, {104, 10}, {105, 11}, {10000, 1000}};
  for (auto [ms, delay] : cases) EXPECT_EQ(gif_delay(ms), delay) << ms;
}

TEST(GifFile, HasTheFixedLayout) {
  GifFrame frame = frame_of(3, 1, 104);
  set_pixel(frame, 0, 10, 20, 30, 255);
  set_pixel(frame, 1, 10, 20, 30, 200);
  const std::vector<GifFrame> frames = {frame};
  auto file = encode_gif(3, 1, frames);
  ASSERT_TRUE(file.ok()) << file.error();
  const std::string expected_head =
      std::string("GIF89a\x03\x00\x01\x00\x80\x00\x00", 13) + std::string(6, '\0') +
      std::string("\x21\xFF\x0B" "NETSCAPE2.0" "\x03\x01\x00\x00\x00", 19) +
      // Graphic control: disposal 2 with transparency, 10 hundredths, index 1.
      std::string("\x21\xF9\x04\x09\x0A\x00\x01\x00", 8) +
      // Whole-canvas image with a local table of 2 entries: the colour, then transparent.
      std::string("\x2C\x00\x00\x00\x00\x03\x00\x01\x00\x80", 10) + std::string("\x0A\x14\x1E\x00\x00\x00", 6) +
      std::string("\x02", 1);  // LZW minimum code size
  EXPECT_EQ(file->substr(0, expected_head.size()), expected_head);
  EXPECT_EQ(file->back(), '\x3B');

  const auto decoded = decode_gif(*file);
  ASSERT_TRUE(decoded.ok);
  ASSERT_EQ(decoded.frames.size(), 1u);
  EXPECT_EQ(decoded.frames[0].rgba, after_cut(frame));
  EXPECT_EQ(decoded.frames[0].disposal, 2);
  EXPECT_EQ(decoded.frames[0].delay, 10);
}

TEST(GifFile, AlphaIsCutAtHalf) {
  GifFrame frame = frame_of(2, 1);
  set_pixel(frame, 0, 200, 100, 50, 127);
  set_pixel(frame, 1, 200, 100, 50, 128);
  const std::vector<GifFrame> frames = {frame};
  const auto decoded = decode_gif(*encode_gif(2, 1, frames));
  EXPECT_EQ(decoded.frames[0].rgba, (std::vector<uint8_t>{0, 0, 0, 0, 200, 100, 50, 255}));
}

TEST(GifPaletteExact, KeepsUpTo256ValuesWithTransparencyCountingOnce) {
  // 255 opaque colours and transparent pixels of several colours: 256 values.
  GifFrame with_transparent = frame_of(300, 1);
  for (size_t i = 0; i < 255; ++i) set_pixel(with_transparent, i, uint8_t(i), uint8_t(255 - i), 7, 255);
  for (size_t i = 255; i < 300; ++i) set_pixel(with_transparent, i, uint8_t(i), 1, 2, uint8_t(i % 128));
  const GifPalette mixed = gif_palette(with_transparent.rgba);
  EXPECT_EQ(mixed.rgb.size(), 256u * 3);
  EXPECT_EQ(mixed.indices[299], mixed.transparent);

  auto file = encode_gif(300, 1, std::vector<GifFrame>{with_transparent});
  ASSERT_TRUE(file.ok());
  EXPECT_EQ(decode_gif(*file).frames[0].rgba, after_cut(with_transparent));
}

// 256 opaque colours leave no room for a transparent entry: the least-used
// one is freed and its pixels take the nearest remaining colour.
TEST(GifPaletteExact, AFullTableOfOpaqueColoursFreesItsLeastUsedEntry) {
  struct Case {
    const char* label;
    std::vector<uint32_t> colours;  // 0xRRGGBB in the order they first appear
    std::vector<size_t> once;       // the entries used once; the others twice
    uint8_t freed;
    uint8_t nearest;
  };
  // Reds falling from 255: entries 40 and 100 are used least, and 40's two
  // neighbours in colour (entries 39 and 41) are equally near it.
  std::vector<uint32_t> reds;
  for (uint32_t i = 0; i < 256; ++i) reds.push_back((255 - i) << 16);
  // Grey 100 next to colours whose nearest is a different one by each measure:
  // 103,100,100 by the sum of differences, 102,102,102 by the largest
  // difference, 98,98,100 by the squared distance.
  std::vector<uint32_t> greys = {0x676464, 0x666666, 0x646464, 0x626264};
  for (uint32_t i = 0; greys.size() < 256; ++i) greys.push_back(i << 16 | 0xFF);
  const Case cases[] = {
      {"lowest index among equal counts and equal distances", reds, {100, 40}, 40, 39},
      {"squared distance over red, green and blue", greys, {2}, 2, 3},
  };
  for (const Case& c : cases) {
    std::vector<size_t> uses(256, 2);
    for (size_t entry : c.once) uses[entry] = 1;
    GifFrame frame = frame_of(256 + 256 - c.once.size(), 1);
    size_t at = 0;
    for (size_t round = 0; round < 2; ++round) {
      for (size_t i = 0; i < 256; ++i) {
        const uint32_t colour = c.colours[i];
        if (round < uses[i]) set_pixel(frame, at++, uint8_t(colour >> 16), uint8_t(colour >> 8), uint8_t(colour), 255);
      }
    }
    const GifPalette palette = gif_palette(frame.rgba);
    ASSERT_EQ(palette.rgb.size(), 256u * 3) << c.label;
    EXPECT_EQ(palette.transparent, c.freed) << c.label;
    // Every other pixel keeps its own colour; the freed entry's go to the nearest.
    std::vector<uint8_t> expected = frame.rgba;
    const uint32_t freed = c.colours[c.freed], nearest = c.colours[c.nearest];
    for (size_t i = 0; i < expected.size(); i += 4) {
      if ((uint32_t{expected[i]} << 16 | uint32_t{expected[i + 1]} << 8 | expected[i + 2]) != freed) continue;
      expected[i] = uint8_t(nearest >> 16), expected[i + 1] = uint8_t(nearest >> 8), expected[i + 2] = uint8_t(nearest);
    }
    const auto decoded = decode_gif(*encode_gif(uint32_t(frame.rgba.size() / 4), 1, std::vector<GifFrame>{frame}));
    ASSERT_TRUE(decoded.ok) << c.label;
    EXPECT_EQ(decoded.frames[0].transparent, c.freed) << c.label;
    EXPECT_EQ(decoded.frames[0].table_entries, 256) << c.label;
    EXPECT_EQ(decoded.frames[0].rgba, expected) << c.label;
  }
}

TEST(GifPaletteExact, AnOpaqueFrameWithRoomGetsAnUnusedTransparentEntry) {
  GifFrame frame = frame_of(4, 4);
  for (size_t i = 0; i < 16; ++i) set_pixel(frame, i, 0, 0, 0, 255);  // opaque black
  const GifPalette palette = gif_palette(frame.rgba);
  EXPECT_EQ(palette.rgb, (std::vector<uint8_t>{0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(palette.transparent, 1);
  for (uint8_t index : palette.indices) EXPECT_EQ(index, 0);
}

// Photo-like noise with transparent holes and opaque black: far over 256 colours.
GifFrame noisy_frame(uint32_t width, uint32_t height, unsigned seed) {
  std::mt19937 random(seed);
  GifFrame frame = frame_of(width, height);
  for (size_t i = 0; i < size_t{width} * height; ++i) {
    const uint32_t x = i % width, y = i / width;
    const uint32_t v = random();
    if (v % 17 == 0) {
      set_pixel(frame, i, uint8_t(v >> 8), uint8_t(v >> 16), 9, uint8_t(v % 128));  // transparent
    } else if (v % 13 == 0) {
      set_pixel(frame, i, 0, 0, 0, 255);  // opaque black
    } else {
      set_pixel(frame, i, uint8_t(x + (v & 15)), uint8_t(y + ((v >> 4) & 15)), uint8_t((x ^ y) + ((v >> 8) & 15)),
                uint8_t(128 + (v >> 24) % 128));
    }
  }
  return frame;
}

TEST(GifPaletteQuantised, NeverTurnsOpaquePixelsTransparent) {
  const GifFrame frame = noisy_frame(96, 80, 5);
  const std::vector<GifFrame> frames = {frame};
  auto file = encode_gif(96, 80, frames);
  ASSERT_TRUE(file.ok());
  const auto decoded = decode_gif(*file);
  ASSERT_TRUE(decoded.ok);
  const std::vector<uint8_t> expected = after_cut(frame);
  const std::vector<uint8_t>& got = decoded.frames[0].rgba;
  size_t transparent = 0;
  for (size_t i = 0; i < expected.size(); i += 4) {
    ASSERT_EQ(got[i + 3], expected[i + 3]) << "pixel " << i / 4;
    transparent += expected[i + 3] == 0;
    if (expected[i + 3] == 255 && expected[i] == 0 && expected[i + 1] == 0 && expected[i + 2] == 0) {
      EXPECT_LE(got[i] + got[i + 1] + got[i + 2], 48) << "opaque black stays dark at " << i / 4;
    }
  }
  EXPECT_GT(transparent, 0u);
  EXPECT_EQ(decoded.frames[0].transparent, 255);
  EXPECT_EQ(decoded.frames[0].table_entries, 256);
}

double psnr_of_opaque(const std::vector<uint8_t>& expected, const std::vector<uint8_t>& got) {
  double squared = 0;
  size_t samples = 0;
  for (size_t i = 0; i < expected.size(); i += 4) {
    if (expected[i + 3] == 0) continue;
    for (int c = 0; c < 3; ++c) {
      const double d = double(expected[i + c]) - got[i + c];
      squared += d * d;
      ++samples;
    }
  }
  return 10 * std::log10(255.0 * 255.0 / (squared / samples));
}

TEST(GifPaletteQuantised, AGradientKeepsItsTransparentSetAndLooksRight) {
  // 512x512: red across, green down, blue from both, a transparent disc and a dark band.
  GifFrame frame = frame_of(512, 512);
  for (uint32_t y = 0; y < 512; ++y) {
    for (uint32_t x = 0; x < 512; ++x) {
      const size_t i = size_t{y} * 512 + x;
      const int dx = int(x) - 256, dy = int(y) - 256;
      if (dx * dx + dy * dy < 80 * 80) {
        set_pixel(frame, i, uint8_t(x), uint8_t(y), 0, uint8_t((x + y) % 128));
      } else if (y >= 40 && y < 60) {
        set_pixel(frame, i, uint8_t(x % 8), 0, uint8_t(y % 8), 255);
      } else {
        set_pixel(frame, i, uint8_t(x / 2), uint8_t(y / 2), uint8_t((x + y) / 4), 255);
      }
    }
  }
  const std::vector<GifFrame> frames = {frame};
  const auto decoded = decode_gif(*encode_gif(512, 512, frames));
  ASSERT_TRUE(decoded.ok);
  const std::vector<uint8_t> expected = after_cut(frame);
  for (size_t i = 3; i < expected.size(); i += 4) ASSERT_EQ(decoded.frames[0].rgba[i], expected[i]) << i / 4;
  EXPECT_GE(psnr_of_opaque(expected, decoded.frames[0].rgba), 30.0);
}

TEST(GifLzw, DecodesForEveryCodeSizeAndAcrossTableResets) {
  std::mt19937 random(11);
  for (int bits = 1; bits <= 8; ++bits) {
    for (size_t length : {size_t{1}, size_t{2}, size_t{5000}, size_t{200'000}}) {
      const uint32_t width = uint32_t(std::min<size_t>(length, 1000));
      const uint32_t height = uint32_t((length + width - 1) / width);
      GifFrame frame = frame_of(width, height);
      // Runs of few colours (long strings) mixed with noise (table fills fast).
      // Level 0 is transparent, so that 2^bits levels fill 2^bits entries
      // exactly: 256 opaque colours would lose one to the transparent index.
      for (size_t i = 0; i < size_t{width} * height; ++i) {
        const uint32_t v = random();
        const uint8_t level = uint8_t(((v >> 8) % 2 ? (i / 97) : v) % (1u << bits));
        set_pixel(frame, i, level, uint8_t(level * 3), uint8_t(level * 7), level == 0 ? 0 : 255);
      }
      const std::vector<GifFrame> frames = {frame};
      const auto decoded = decode_gif(*encode_gif(width, height, frames));
      ASSERT_TRUE(decoded.ok) << bits << " bits, " << length;
      EXPECT_EQ(decoded.frames[0].rgba, after_cut(frame)) << bits << " bits, " << length;
    }
  }
}

TEST(GifLzw, SplitsDataIntoSubBlocksOfAtMost255Bytes) {
  std::vector<uint8_t> indices(100'000);
  std::mt19937 random(3);
  for (uint8_t& index : indices) index = uint8_t(random() % 256);
  std::string out;
  append_gif_image_data(indices, 8, out);
  ASSERT_EQ(out[0], 8);
  size_t at = 1, blocks = 0;
  while (static_cast<uint8_t>(out[at]) != 0) {
    at += 1 + static_cast<uint8_t>(out[at]);
    ++blocks;
  }
  EXPECT_EQ(at, out.size() - 1);
  EXPECT_GT(blocks, 100u);
}

// Each frame is restored to the background before the next shows; readers
// that restore with the background colour where a frame names no transparent
// index would show the second frame's holes in that colour.
TEST(GifFile, HolesOverAFrameOf256OpaqueColoursStayClear) {
  GifFrame full = frame_of(16, 16);
  for (size_t i = 0; i < 256; ++i) set_pixel(full, i, uint8_t(i), uint8_t(i * 3), uint8_t(i * 7), 255);
  GifFrame holes = frame_of(16, 16);
  for (size_t i = 0; i < 256; i += 2) set_pixel(holes, i, 9, 9, 9, 255);
  const auto file = encode_gif(16, 16, std::vector<GifFrame>{full, holes});
  ASSERT_TRUE(file.ok());

  // Every graphic control block: disposal 2 with a transparent index.
  size_t controls = 0;
  for (size_t at = file->find("\x21\xF9\x04"); at != std::string::npos; at = file->find("\x21\xF9\x04", at + 1)) {
    EXPECT_EQ(file->at(at + 3), '\x09') << "control block " << controls;
    ++controls;
  }
  EXPECT_EQ(controls, 2u);

  const auto frames = frames_in_pillow(*file);
  ASSERT_EQ(frames.size(), 2u) << "Pillow could not read the file";
  EXPECT_EQ(frames[1], after_cut(holes));
}

TEST(GifFile, FramesKeepTheirOwnTablesAndTimings) {
  std::vector<GifFrame> frames;
  for (uint32_t ms : {10u, 104u, 105u, 10000u}) {
    GifFrame frame = frame_of(8, 8, ms);
    for (size_t i = 0; i < 64; ++i) set_pixel(frame, i, uint8_t(ms), uint8_t(i), 3, i % 3 ? 255 : 0);
    frames.push_back(frame);
  }
  frames.push_back(noisy_frame(8, 8, 1));
  const auto decoded = decode_gif(*encode_gif(8, 8, frames));
  ASSERT_EQ(decoded.frames.size(), 5u);
  const int delays[] = {1, 10, 11, 1000, 10};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(decoded.frames[i].delay, delays[i]);
    EXPECT_EQ(decoded.frames[i].rgba, after_cut(frames[i]));
  }
}

}  // namespace
}  // namespace vintra
