#include "image_import/png_decode.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "image_import/png_test_support.h"

namespace vintra {
namespace {

using testing_support::image_data_chunks;
using testing_support::shaped_png;
using testing_support::shaped_rgba;
using testing_support::ShapedPng;
using testing_support::with_damaged_crc;

// Written by ImageMagick and Pillow (tests/fixtures/png/make_fixtures.py).
std::vector<uint8_t> fixture(const std::string& name) {
  std::ifstream in(std::filesystem::path(VINTRA_SOURCE_DIR) / "tests/fixtures/png" / name, std::ios::binary);
  EXPECT_TRUE(in.good()) << name;
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

Result<DecodedImage> decode(const std::vector<uint8_t>& bytes, std::optional<PngSize> expected = std::nullopt) {
  PngMemorySource source(bytes);
  return decode_png_rgba(source, "name", expected);
}

Result<DecodedImage> decode_fixture(const std::string& name) { return decode(fixture(name)); }

struct ColourCase {
  const char* file;
  uint32_t width;
  uint32_t height;
  std::vector<uint8_t> rgba;
};

TEST(PngDecode, EveryColourTypeAndDepthBecomesEightBitRgba) {
  const ColourCase cases[] = {
      {"grey8.png", 2, 1, {7, 7, 7, 255, 200, 200, 200, 255}},
      {"grey-alpha.png", 2, 1, {7, 7, 7, 0, 200, 200, 200, 128}},
      {"rgb8.png", 2, 1, {1, 2, 3, 255, 250, 251, 252, 255}},
      // Low-bit grey is scaled, not shifted: level 1 of 3 is 85.
      {"grey-2bit.png", 4, 1, {0, 0, 0, 255, 85, 85, 85, 255, 170, 170, 170, 255, 255, 255, 255, 255}},
      // 16-bit samples keep their high byte: 0x80FF gives 0x80.
      {"rgb16.png", 2, 1, {0x80, 0x12, 0xFF, 255, 0x00, 0x7F, 0xFE, 255}},
      // Palette entry 1 is transparent through the tRNS chunk.
      {"palette-1bit-trns.png", 4, 2,
       {10, 20, 30, 255, 200, 100, 50, 0, 200, 100, 50, 0, 10, 20, 30, 255,
        200, 100, 50, 0, 10, 20, 30, 255, 10, 20, 30, 255, 200, 100, 50, 0}},
  };
  for (const ColourCase& c : cases) {
    auto image = decode_fixture(c.file);
    ASSERT_TRUE(image) << c.file << ": " << image.error();
    EXPECT_EQ(image->width, c.width) << c.file;
    EXPECT_EQ(image->height, c.height) << c.file;
    EXPECT_EQ(image->rgba, c.rgba) << c.file;
  }
}

// Reducing to the high byte first would make every sample 0x12xx transparent.
TEST(PngDecode, SixteenBitTransparencyKeyMatchesAtFullPrecision) {
  auto grey = decode_fixture("grey16-trns.png");
  ASSERT_TRUE(grey) << grey.error();
  EXPECT_EQ(grey->rgba, (std::vector<uint8_t>{0x12, 0x12, 0x12, 0, 0x12, 0x12, 0x12, 255, 0x12, 0x12, 0x12, 255,
                                              0x00, 0x00, 0x00, 255}));
  auto rgb = decode_fixture("rgb16-trns.png");
  ASSERT_TRUE(rgb) << rgb.error();
  EXPECT_EQ(rgb->rgba, (std::vector<uint8_t>{0x12, 0x56, 0x9A, 0, 0x12, 0x56, 0x9A, 255, 0x12, 0x56, 0x9A, 255}));
}

TEST(PngDecode, InterlacedImageEqualsThePlainOne) {
  auto plain = decode_fixture("plain-13x11.png");
  auto adam7 = decode_fixture("adam7-13x11.png");
  ASSERT_TRUE(plain) << plain.error();
  ASSERT_TRUE(adam7) << adam7.error();
  EXPECT_EQ(adam7->width, 13u);
  EXPECT_EQ(adam7->height, 11u);
  EXPECT_EQ(adam7->rgba, plain->rgba);
}

TEST(PngDecode, LargestImportedSheetIsAccepted) {
  auto sheet = decode_fixture("sheet-8192x512.png");
  ASSERT_TRUE(sheet) << sheet.error();
  EXPECT_EQ(sheet->width, 8192u);
  EXPECT_EQ(sheet->height, 512u);
  ASSERT_EQ(sheet->rgba.size(), size_t{8192} * 512 * 4);
  // The gradient runs from half-transparent red at the top to opaque blue.
  EXPECT_EQ(std::vector<uint8_t>(sheet->rgba.begin(), sheet->rgba.begin() + 4), (std::vector<uint8_t>{255, 0, 0, 128}));
  EXPECT_EQ(std::vector<uint8_t>(sheet->rgba.end() - 4, sheet->rgba.end()), (std::vector<uint8_t>{0, 0, 255, 255}));
}

TEST(PngDecode, SizeBreachesAndAnimationsAreImportLimits) {
  for (const char* file : {"wide-8193x1.png", "tall-4096x1025.png", "animated-2x2.png"}) {
    auto image = decode_fixture(file);
    ASSERT_FALSE(image) << file;
    EXPECT_EQ(image.error(), "PNG_IMPORT_LIMIT") << file;
  }
}

// The IHDR is not even valid PNG here, yet the size alone decides.
TEST(PngDecode, ZeroAndHugeSidesAreLimitsBeforeLibpngSeesThem) {
  std::vector<uint8_t> bytes = fixture("rgb8.png");
  for (auto [width, height] : {std::pair<uint32_t, uint32_t>{0, 1}, {1, 0}, {0x80000000u, 1}, {3000, 3000}}) {
    std::vector<uint8_t> edited = bytes;
    for (int i = 0; i < 4; ++i) {
      edited[16 + i] = static_cast<uint8_t>(width >> (24 - 8 * i));
      edited[20 + i] = static_cast<uint8_t>(height >> (24 - 8 * i));
    }
    auto image = decode(edited);
    ASSERT_FALSE(image);
    EXPECT_EQ(image.error(), "PNG_IMPORT_LIMIT") << width << "x" << height;
  }
}

TEST(PngDecode, ExpectedSizeMustMatchExactly) {
  const std::vector<uint8_t> bytes = fixture("rgb8.png");
  EXPECT_TRUE(decode(bytes, PngSize{2, 1}));
  for (PngSize other : {PngSize{1, 2}, PngSize{2, 2}, PngSize{1, 1}}) {
    auto image = decode(bytes, other);
    ASSERT_FALSE(image);
    EXPECT_EQ(image.error(), "PNG_IMPORT_LIMIT");
  }
}

// A caller that knows the exact size (frames side by side in one strip)
// may go past the longest free-standing side, never past the pixel count.
TEST(PngDecode, AnExpectedSizeLiftsTheSideLimitButNotThePixelLimit) {
  const std::vector<uint8_t> strip = shaped_png({.width = 12800, .height = 1});
  auto expected = decode(strip, PngSize{12800, 1});
  ASSERT_TRUE(expected) << expected.error();
  EXPECT_EQ(expected->width, 12800u);
  EXPECT_EQ(expected->rgba, shaped_rgba(12800, 1));
  auto free_standing = decode(strip);
  ASSERT_FALSE(free_standing);
  EXPECT_EQ(free_standing.error(), "PNG_IMPORT_LIMIT");

  // 16384 x 257 is one row of 16384 past 4,194,304 pixels; the header alone decides.
  std::vector<uint8_t> over = strip;
  const uint8_t size[8] = {0, 0, 0x40, 0, 0, 0, 0x01, 0x01};
  std::copy(std::begin(size), std::end(size), over.begin() + 16);
  auto too_many = decode(over, PngSize{16384, 257});
  ASSERT_FALSE(too_many);
  EXPECT_EQ(too_many.error(), "PNG_IMPORT_LIMIT");
}

TEST(PngDecode, MalformedFilesAnswerTheDecodersText) {
  auto truncated = decode_fixture("truncated.png");
  ASSERT_FALSE(truncated);
  EXPECT_EQ(truncated.error(), "PNG data ends too early");

  auto not_png = decode(std::vector<uint8_t>{'G', 'I', 'F', '8', '9', 'a'});
  ASSERT_FALSE(not_png);
  EXPECT_NE(not_png.error(), "PNG_IMPORT_LIMIT");
  EXPECT_FALSE(not_png.error().empty());

  std::vector<uint8_t> bad_crc = fixture("rgb8.png");
  bad_crc[29] ^= 0xFF;  // the IHDR's CRC
  auto crc = decode(bad_crc);
  ASSERT_FALSE(crc);
  EXPECT_NE(crc.error().find("CRC"), std::string::npos) << crc.error();
}

TEST(PngDecode, TheNameIsHandedBack) {
  const std::vector<uint8_t> bytes = fixture("rgb8.png");
  PngMemorySource source(bytes);
  auto image = decode_png_rgba(source, "sprite.sheet");
  ASSERT_TRUE(image);
  EXPECT_EQ(image->name, "sprite.sheet");
}

// The general decoder tells its callers which kind of failure it was, so each
// can answer in its own words.
TEST(PngDecode, FailuresAreClassified) {
  struct Case {
    const char* file;
    PngLimits limits;
    PngFault fault;
  };
  PngLimits tiny_memory;
  tiny_memory.decoder_memory = 4096;
  PngLimits wide;
  wide.max_side = 16384;
  const Case cases[] = {
      {"wide-8193x1.png", PngLimits{}, PngFault::Limit},
      {"animated-2x2.png", PngLimits{}, PngFault::Animated},
      {"rgb8.png", tiny_memory, PngFault::DecoderLimit},
      {"truncated.png", PngLimits{}, PngFault::Malformed},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> bytes = fixture(c.file);
    PngMemorySource source(bytes);
    PngDecode decoded = decode_png(source, c.limits);
    ASSERT_FALSE(decoded.ok()) << c.file;
    EXPECT_EQ(decoded.error.fault, c.fault) << c.file << ": " << decoded.error.text;
  }
  const std::vector<uint8_t> wide_file = fixture("wide-8193x1.png");
  PngMemorySource source(wide_file);
  EXPECT_TRUE(decode_png(source, wide).ok());
}

// Reads from memory and counts what the decoder took.
class CountingSource final : public PngByteSource {
 public:
  explicit CountingSource(std::span<const uint8_t> bytes) : inner_(bytes) {}
  long read(uint8_t* into, size_t size) override {
    const long n = inner_.read(into, size);
    if (n > 0) taken += static_cast<size_t>(n);
    return n;
  }
  std::string failure_text() const override { return {}; }
  size_t taken = 0;

 private:
  PngMemorySource inner_;
};

// The compressed stream of these images goes on for 256 MiB of zeros after
// the last row (a file of about 256 KiB), none of which is inflated. Of it,
// only the rest of the IDAT chunk where the rows end is read, to check its CRC:
// split as encoders split it, little; in one chunk, all of it, but never the
// end marker after it.
TEST(PngDecode, StopsReadingOnceEveryRowIsDecoded) {
  const ShapedPng cases[] = {
      {.width = 16, .height = 16, .trailing_mib = 256},
      {.width = 16, .height = 16, .adam7 = true, .trailing_mib = 256},
      // Passes without columns or rows hold no data rows at all.
      {.width = 3, .height = 1, .adam7 = true, .trailing_mib = 256},
      {.width = 1, .height = 5, .adam7 = true, .trailing_mib = 256},
  };
  constexpr size_t kEndMarker = 12;
  for (const ShapedPng& one_chunk : cases) {
    for (const uint32_t idat_bytes : {8192u, 0u}) {
      ShapedPng shape = one_chunk;
      shape.idat_bytes = idat_bytes;
      const std::string label = std::to_string(shape.width) + "x" + std::to_string(shape.height) +
                                (shape.adam7 ? " Adam7" : "") + (idat_bytes ? " in 8 KiB chunks" : " in one chunk");
      const std::vector<uint8_t> file = shaped_png(shape);
      ASSERT_GT(file.size(), size_t{256} * 1024) << label;
      CountingSource source(file);
      auto image = decode_png_rgba(source, "bomb");
      ASSERT_TRUE(image) << label << ": " << image.error();
      EXPECT_EQ(image->rgba, shaped_rgba(shape.width, shape.height)) << label;
      // libpng takes image data in windows of 8 KiB.
      if (idat_bytes) EXPECT_LT(source.taken, size_t{24} * 1024) << label;
      else EXPECT_EQ(source.taken, file.size() - kEndMarker) << label;
    }
  }
}

// A damaged IDAT chunk that the image's rows come from is refused with
// libpng's own text, the one where the last row ends included; the same file
// with the right CRC opens.
TEST(PngDecode, ImageDataChunksAreCheckedUpToTheLastRow) {
  constexpr size_t kUndamaged = SIZE_MAX;
  struct Case {
    const char* label;
    std::vector<uint8_t> file;
    size_t damaged;  // which IDAT chunk
    bool opens;
  };
  const std::vector<uint8_t> plain = shaped_png({.width = 16, .height = 16});
  const std::vector<uint8_t> interlaced = shaped_png({.width = 16, .height = 16, .adam7 = true});
  const std::vector<uint8_t> trailing = shaped_png({.width = 16, .height = 16, .trailing_mib = 1});
  const std::vector<uint8_t> split = shaped_png({.width = 16, .height = 16, .trailing_mib = 64, .idat_bytes = 8192});
  const std::vector<uint8_t> rows_over_many = shaped_png({.width = 64, .height = 64, .idat_bytes = 256});
  const std::vector<uint8_t> written = fixture("rgb8.png");
  const size_t last_split = image_data_chunks(split).size() - 1;
  EXPECT_GT(last_split, 2u);
  const Case cases[] = {
      {"one IDAT", plain, kUndamaged, true},
      {"one IDAT, damaged", plain, 0, false},
      {"one interlaced IDAT, damaged", interlaced, 0, false},
      {"one IDAT whose stream goes on past the rows, damaged", trailing, 0, false},
      {"rows in the first of many chunks, that one damaged", split, 0, false},
      // Nothing of the chunks after the rows' end is read, its CRC neither.
      {"rows in the first of many chunks, the last one damaged", split, last_split, true},
      {"rows over many chunks, the first damaged", rows_over_many, 0, false},
      {"rows over many chunks, the second damaged", rows_over_many, 1, false},
      {"a file an encoder wrote, damaged", written, 0, false},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> file = c.damaged == kUndamaged ? c.file : with_damaged_crc(c.file, c.damaged);
    auto image = decode(file);
    if (c.opens) {
      EXPECT_TRUE(image) << c.label << ": " << image.error();
    } else {
      ASSERT_FALSE(image) << c.label;
      EXPECT_EQ(image.error(), "IDAT: CRC error") << c.label;
    }
  }
}

// A source that fails in the middle: its own text is the answer.
TEST(PngDecode, ASourceFailureAnswersItsText) {
  struct FailingSource final : PngByteSource {
    std::vector<uint8_t> bytes;
    size_t at = 0;
    long read(uint8_t* into, size_t size) override {
      if (at >= 40) return -1;
      const size_t n = std::min(size, size_t{40} - at);
      std::copy_n(bytes.begin() + static_cast<long>(at), n, into);
      at += n;
      return static_cast<long>(n);
    }
    std::string failure_text() const override { return "Input/output error"; }
  };
  FailingSource source;
  source.bytes = fixture("plain-13x11.png");
  auto image = decode_png_rgba(source, "x");
  ASSERT_FALSE(image);
  EXPECT_EQ(image.error(), "Input/output error");

  // An exception never passes through libpng: it ends as a failed read.
  struct ThrowingSource final : PngByteSource {
    std::vector<uint8_t> bytes;
    size_t at = 0;
    long read(uint8_t* into, size_t size) override {
      if (at >= 100) throw std::runtime_error("boom");
      const size_t n = std::min(size, size_t{100} - at);
      std::copy_n(bytes.begin() + static_cast<long>(at), n, into);
      at += n;
      return static_cast<long>(n);
    }
    std::string failure_text() const override { throw std::runtime_error("no text either"); }
  };
  ThrowingSource throwing;
  throwing.bytes = source.bytes;
  auto thrown = decode_png_rgba(throwing, "x");
  ASSERT_FALSE(thrown);
  EXPECT_EQ(thrown.error(), "PNG data could not be read");
}

}  // namespace
}  // namespace vintra
