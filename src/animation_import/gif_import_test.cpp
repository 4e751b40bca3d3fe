#include "animation_import/gif_import.h"

#include <gtest/gtest.h>

#include "animation_import/import_test_support.h"

namespace vintra {
namespace {

using testing_support::ImportedProject;
using testing_support::read_fixture;
using testing_support::read_imported;

// The fixtures are written by ImageMagick (tests/fixtures/gif/make_fixtures.py).
constexpr uint32_t kRed = 0xFF0000FF, kBlue = 0x0000FFFF, kLime = 0x00FF00FF, kBlack = 0x000000FF, kNone = 0;

std::string gif(const char* name) { return read_fixture("gif", name); }

ImportedProject imported(const char* name, std::vector<std::string>* warnings = nullptr) {
  auto result = import_gif(gif(name), "sprite");
  EXPECT_TRUE(result) << name << ": " << result.error();
  if (!result) return {};
  if (warnings) *warnings = result->warnings;
  return read_imported(result->content);
}

uint32_t at(const ImportedProject& project, size_t frame, size_t x, size_t y) {
  return project.frames.at(frame).cels.at(0).at(y * project.width + x);
}

TEST(GifImport, AnswersOneLayerProjectWithAFramePerImage) {
  std::vector<std::string> warnings;
  const ImportedProject project = imported("corner.gif", &warnings);
  EXPECT_EQ(project.version, 2u);
  EXPECT_EQ(project.name, "sprite");
  EXPECT_EQ(project.width, 8u);
  EXPECT_EQ(project.height, 8u);
  ASSERT_EQ(project.layers.size(), 1u);
  EXPECT_EQ(project.layers[0].id, "import-layer-0");
  EXPECT_EQ(project.layers[0].name, "GIF");
  EXPECT_EQ(project.layers[0].opacity, 1);
  EXPECT_TRUE(project.layers[0].visible);
  EXPECT_FALSE(project.layers[0].locked);
  ASSERT_EQ(project.frames.size(), 2u);
  EXPECT_EQ(project.frames[0].id, "import-frame-0");
  EXPECT_EQ(project.frames[1].id, "import-frame-1");
  EXPECT_EQ(warnings, std::vector<std::string>{"importGifFlattened"});
}

// What each frame shows after the earlier frames' disposal; (x, y) on the 8x8 screen.
TEST(GifImport, ComposesFramesByPositionTransparencyAndDisposal) {
  struct Pixel {
    size_t frame, x, y;
    uint32_t value;
  };
  struct Case {
    const char* file;
    std::vector<Pixel> pixels;
  };
  const Case cases[] = {
      // The second frame covers only the bottom-right corner; the rest stays red.
      {"corner.gif", {{0, 7, 7, kRed}, {1, 6, 6, kBlue}, {1, 7, 7, kBlue}, {1, 5, 5, kRed}, {1, 0, 0, kRed}}},
      // Disposal 2 with a transparent index leaves a transparent hole; the
      // block's own transparent pixel showed the red below it.
      {"dispose-background-transparent.gif",
       {{1, 0, 0, kBlue}, {1, 3, 3, kRed}, {2, 0, 0, kNone}, {2, 3, 3, kNone}, {2, 4, 0, kRed}, {2, 7, 7, kLime}}},
      // Without a transparent index the hole takes the background colour (black here).
      {"dispose-background-opaque.gif", {{1, 0, 0, kBlue}, {2, 0, 0, kBlack}, {2, 3, 3, kBlack}, {2, 4, 4, kRed}}},
      // Disposal 3 puts back what was there before the frame.
      {"dispose-previous.gif", {{1, 0, 0, kBlue}, {2, 0, 0, kRed}, {2, 3, 3, kRed}, {2, 7, 7, kLime}}},
      // A first frame smaller than the screen: background around it, or
      // nothing when it has a transparent index.
      {"small-first-opaque.gif", {{0, 0, 0, kBlack}, {0, 7, 7, kBlack}, {0, 2, 2, kBlue}, {0, 5, 5, kBlue}}},
      {"small-first-transparent.gif", {{0, 0, 0, kNone}, {0, 7, 7, kNone}, {0, 2, 2, kNone}, {0, 3, 3, kBlue}}},
  };
  for (const Case& c : cases) {
    const ImportedProject project = imported(c.file);
    for (const Pixel& p : c.pixels) {
      EXPECT_EQ(at(project, p.frame, p.x, p.y), p.value)
          << c.file << " frame " << p.frame << " at " << p.x << "," << p.y;
    }
  }
}

TEST(GifImport, InterlacedRowsLandWhereTheyBelong) {
  const ImportedProject plain = imported("plain.gif");
  const ImportedProject interlaced = imported("interlaced.gif");
  ASSERT_EQ(plain.frames.size(), 1u);
  ASSERT_EQ(interlaced.frames.size(), 1u);
  EXPECT_EQ(interlaced.frames[0].cels, plain.frames[0].cels);
  // A vertical gradient: the rows differ, so a row out of place would show.
  EXPECT_NE(at(plain, 0, 0, 0), at(plain, 0, 0, 12));
}

TEST(GifImport, DelaysBecomeDurationsWithOneWarningForAnyChange) {
  struct Case {
    const char* file;
    std::vector<uint64_t> durations;
    bool adjusted;
  };
  const Case cases[] = {
      {"delay-0.gif", {100, 100, 100}, true},
      {"delay-5.gif", {50, 50}, false},
      {"corner.gif", {50, 50}, false},
      {"delay-1000-1001.gif", {10000, 10000}, true},
  };
  for (const Case& c : cases) {
    std::vector<std::string> warnings;
    const ImportedProject project = imported(c.file, &warnings);
    std::vector<uint64_t> durations;
    for (const auto& frame : project.frames) durations.push_back(frame.duration_ms);
    EXPECT_EQ(durations, c.durations) << c.file;
    std::vector<std::string> expected = {"importGifFlattened"};
    if (c.adjusted) expected.push_back("importTimingAdjusted");
    EXPECT_EQ(warnings, expected) << c.file;
  }
}

TEST(GifImport, LimitsAndFaults) {
  struct Case {
    const char* file;
    const char* error;  // null: accepted
  };
  const Case cases[] = {
      {"frames-512x512x16.gif", nullptr},  // exactly 4,194,304 cells
      {"frames-512x512x17.gif", "ANIMATION_IMPORT_LIMIT"},
      {"frames-8x8x128.gif", nullptr},
      {"frames-8x8x129.gif", "ANIMATION_IMPORT_LIMIT"},
      // Whole 1024 x 1024 frames decode within the 4,194,304-byte limit.
      {"full-1024x4.gif", nullptr},
      {"wide-1025x1.gif", "ANIMATION_IMPORT_LIMIT"},
      {"beyond-screen.gif", "ANIMATION_IMPORT_INVALID"},
      {"twelve-bytes.gif", "ANIMATION_IMPORT_INVALID"},
      // Without the trailer byte, after whole records: read as ended.
      {"no-trailer.gif", nullptr},
  };
  for (const Case& c : cases) {
    auto result = import_gif(gif(c.file), "g");
    if (c.error == nullptr) {
      EXPECT_TRUE(result) << c.file << ": " << result.error();
    } else {
      ASSERT_FALSE(result) << c.file;
      EXPECT_EQ(result.error(), c.error) << c.file;
    }
  }
  auto full = import_gif(gif("full-1024x4.gif"), "g");
  ASSERT_TRUE(full);
  const ImportedProject project = read_imported(full->content);
  EXPECT_EQ(project.frames.size(), 4u);
  EXPECT_EQ(at(project, 3, 1023, 1023), 0xFFFF00FFu);  // yellow
}

// Faults made by editing a good file where no tool writes them.
TEST(GifImport, DamagedFilesAreInvalid) {
  const std::string good = gif("corner.gif");
  struct Case {
    const char* label;
    std::string bytes;
    const char* error;
  };
  std::string no_colours = good;
  no_colours[10] = static_cast<char>(no_colours[10] & 0x7F);  // no global table, and the images have none
  no_colours.erase(13, 6);
  std::string zero_width = good;
  zero_width[6] = zero_width[7] = 0;
  std::string wrong_version = good;
  wrong_version[4] = '8';
  const Case cases[] = {
      {"cut inside the last image", good.substr(0, good.size() - 5), "ANIMATION_IMPORT_INVALID"},
      {"no colour table at all", no_colours, "ANIMATION_IMPORT_INVALID"},
      {"GIF88a", wrong_version, "ANIMATION_IMPORT_INVALID"},
      {"empty", "", "ANIMATION_IMPORT_INVALID"},
      {"header only", good.substr(0, 13), "ANIMATION_IMPORT_INVALID"},
      {"screen width 0", zero_width, "ANIMATION_IMPORT_LIMIT"},
      {"over 64 MiB", std::string(kMaxAnimationFileBytes + 1, 'G'), "ANIMATION_IMPORT_LIMIT"},
  };
  for (const Case& c : cases) {
    auto result = import_gif(c.bytes, "g");
    ASSERT_FALSE(result) << c.label;
    EXPECT_EQ(result.error(), c.error) << c.label;
  }
}

// Past the frame limit the importer stops at the 129th image's first byte:
// what follows it is never read (here it would be a frame far beyond the
// screen, which is invalid).
TEST(GifImport, StopsAtTheFirstFrameBeyondTheLimit) {
  const std::string full = gif("frames-8x8x128.gif");
  ASSERT_EQ(full.back(), ';');
  const std::string bytes = full.substr(0, full.size() - 1) + "," + std::string(64, '\xFF');
  auto result = import_gif(bytes, "g");
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "ANIMATION_IMPORT_LIMIT");
  // Where the limit is not reached, the same bytes are read and refused.
  const std::string short_gif = gif("corner.gif");
  auto read = import_gif(short_gif.substr(0, short_gif.size() - 1) + "," + std::string(64, '\xFF'), "g");
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error(), "ANIMATION_IMPORT_INVALID");
}

TEST(GifImport, TheNameIsTheValidatorsToJudge) {
  auto result = import_gif(gif("corner.gif"), std::string(257, 'n'));
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "Unsupported project format");
}

}  // namespace
}  // namespace vintra
