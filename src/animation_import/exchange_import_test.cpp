/*
 * Checks the exchange-project import against fixture files and hand-built layers. It covers how
 * frames are cut from strips, grids and several chunks, and how layers keep their order, names and
 * opacity. It also covers how the frame rate becomes one clamped duration with its warning, which
 * error code the first fault gives, the layout rules, and that an export reads back unchanged.
 * Fixture results are parsed back through read_imported and compared pixel by pixel with
 * fixture_cel.
 */
#include "animation_import/exchange_import.h"

#include <gtest/gtest.h>

#include "animation_import/import_test_support.h"
#include "compat_export/piskel_format.h"
#include "image_import/png_test_support.h"
#include "io/base64.h"
#include "lib/json_writer.h"

namespace vintra {
namespace {

using testing_support::ImportedProject;
using testing_support::read_fixture;
using testing_support::read_imported;

// The fixtures are written by a Python script with Pillow
// (tests/fixtures/exchange/make_fixtures.py): 4x4 frames whose pixel (x, y)
// in frame f of layer l is R = 60f + l, G = 15x, B = 15y, A = 128 where x + y
// is a multiple of 5, else 255.
std::vector<uint32_t> fixture_cel(uint32_t layer, uint32_t frame) {
  // Pixels are packed as RGBA in one 32-bit word, red highest. For frame 1, layer 0 at 0,0 this
  // gives R 60, G 0, B 0 and A 128 (0 + 0 is a multiple of 5), so 0x3C000080.
  std::vector<uint32_t> cel;
  for (uint32_t y = 0; y < 4; ++y) {
    for (uint32_t x = 0; x < 4; ++x) {
      cel.push_back((60 * frame + layer) << 24 | (15 * x) << 16 | (15 * y) << 8 | ((x + y) % 5 == 0 ? 128 : 255));
    }
  }
  return cel;
}

Result<ImportResult> import_fixture(const char* file) { return import_exchange_project(read_fixture("exchange", file)); }

// On failure the expectation records the error and an empty project comes back, so the callers'
// size assertions fail instead of reading a missing result.
ImportedProject imported(const char* file, std::vector<std::string>* warnings = nullptr) {
  auto result = import_fixture(file);
  EXPECT_TRUE(result) << file << ": " << result.error();
  if (!result) return {};
  if (warnings) *warnings = result->warnings;
  return read_imported(result->content);
}

// Every frame of every layer holds the fixture's pixels for that frame.
void expect_fixture_frames(const ImportedProject& project, size_t layers, size_t frames, const char* file) {
  ASSERT_EQ(project.layers.size(), layers) << file;
  ASSERT_EQ(project.frames.size(), frames) << file;
  for (uint32_t f = 0; f < frames; ++f) {
    // Imported frames are numbered in order as import-frame-0, import-frame-1 and so on.
    EXPECT_EQ(project.frames[f].id, "import-frame-" + std::to_string(f)) << file;
    ASSERT_EQ(project.frames[f].cels.size(), layers) << file;
    // Each frame holds one cel per layer, in layer order.
    for (uint32_t l = 0; l < layers; ++l) EXPECT_EQ(project.frames[f].cels[l], fixture_cel(l, f)) << file << " frame " << f << " layer " << l;
  }
}

TEST(ExchangeImport, CutsFramesOutOfEveryLayout) {
  struct Case {
    const char* file;
    size_t frames;
  };
  // All frames side by side; a 2x2 grid (frame 1 bottom left, frame 2 top
  // right); two grids of different shapes; a chunk a frame.
  const Case cases[] = {{"strip.piskel", 4}, {"grid-2x2.piskel", 4}, {"two-grids.piskel", 5}, {"fps-12.piskel", 1}};
  for (const Case& c : cases) {
    std::vector<std::string> warnings;
    const ImportedProject project = imported(c.file, &warnings);
    expect_fixture_frames(project, 1, c.frames, c.file);
    EXPECT_EQ(project.version, 2u) << c.file;
    EXPECT_EQ(project.name, "walk") << c.file;
    EXPECT_EQ(project.width, 4u) << c.file;
    EXPECT_EQ(project.height, 4u) << c.file;
    // round(1000 / 12) = round(83.3) = 83.
    EXPECT_EQ(project.frames[0].duration_ms, 83u) << c.file;  // 12 fps
    EXPECT_TRUE(warnings.empty()) << c.file;
  }
}

TEST(ExchangeImport, KeepsLayersInOrderWithNamesAndOpacity) {
  std::vector<std::string> warnings;
  const ImportedProject project = imported("two-layers.piskel", &warnings);
  expect_fixture_frames(project, 2, 3, "two-layers.piskel");
  EXPECT_EQ(project.name, "two");
  // Layers are numbered by position, and a name with quotes survives the project's JSON escaping.
  EXPECT_EQ(project.layers[0].id, "import-layer-0");
  EXPECT_EQ(project.layers[0].name, "layer 0");
  EXPECT_EQ(project.layers[0].opacity, 0.5);
  EXPECT_EQ(project.layers[1].id, "import-layer-1");
  EXPECT_EQ(project.layers[1].name, "top \"one\"");
  EXPECT_EQ(project.layers[1].opacity, 1);
  for (const auto& layer : project.layers) {
    // Every imported layer comes out visible and unlocked.
    EXPECT_TRUE(layer.visible);
    EXPECT_FALSE(layer.locked);
  }
  // 1000 / 12.5 is exactly 80, so no clamp applies and no timing warning is given.
  for (const auto& frame : project.frames) EXPECT_EQ(frame.duration_ms, 80u);  // 12.5 fps
  // The importer pushes the description warning before the hidden-frames one.
  EXPECT_EQ(warnings, (std::vector<std::string>{"importDescriptionOmitted", "importHiddenFramesIncluded"}));
}

TEST(ExchangeImport, WarnsOnlyAboutWhatIsLost) {
  std::vector<std::string> warnings;
  // Hidden-frame entries that are null or an empty string hide nothing, so they give no warning.
  imported("hidden-null-and-empty.piskel", &warnings);
  EXPECT_TRUE(warnings.empty());
  const ImportedProject bare = imported("no-optional-fields.piskel", &warnings);
  EXPECT_TRUE(warnings.empty());
  EXPECT_EQ(bare.frames.at(0).duration_ms, 83u);  // fps 12 when absent
  EXPECT_EQ(bare.layers.at(0).opacity, 1);        // opacity 1 when absent
}

// 1000 / fps rounded half away from zero, then clamped to 10..10000 ms while
// still a floating-point number.
TEST(ExchangeImport, FrameRatesBecomeOneDurationForEveryFrame) {
  struct Case {
    const char* file;
    uint64_t duration;
    bool adjusted;
  };
  // A rate of 200 gives 5 ms, clamped up to 10; a rate of 0.05 gives 20000 ms, clamped down to
  // 10000. Each clamp adds the timing warning.
  const Case cases[] = {
      {"fps-12.piskel", 83, false},
      {"fps-200.piskel", 10, true},
      {"fps-0.05.piskel", 10000, true},
      {"fps-1e-300.piskel", 10000, true},  // 1e303 ms: no integer holds it
  };
  for (const Case& c : cases) {
    std::vector<std::string> warnings;
    const ImportedProject project = imported(c.file, &warnings);
    // Each of these fixtures holds one frame, so one duration is checked.
    ASSERT_EQ(project.frames.size(), 1u) << c.file;
    EXPECT_EQ(project.frames[0].duration_ms, c.duration) << c.file;
    EXPECT_EQ(warnings, c.adjusted ? std::vector<std::string>{"importTimingAdjusted"} : std::vector<std::string>{})
        << c.file;
  }
}

TEST(ExchangeImport, RefusesWithTheCodeOfTheFirstFault) {
  struct Case {
    const char* file;
    const char* error;
  };
  // Refusals follow the importer's order of checks: version, then side, layer count and frame
  // rate. After that come each layer's record, frame count, opacity and agreement with the first
  // layer's frame count, and last its strip or chunks, layouts and PNGs.
  const Case cases[] = {
      {"model-version-1.piskel", "PISKEL_VERSION_UNSUPPORTED"},  // before its width of 2000 is looked at
      {"fps-0.piskel", "ANIMATION_IMPORT_INVALID"},
      {"fps-negative.piskel", "ANIMATION_IMPORT_INVALID"},
      {"fps-text.piskel", "ANIMATION_IMPORT_INVALID"},
      {"fps-huge-number.piskel", "ANIMATION_IMPORT_INVALID"},  // 1e400: infinite
      {"strip-wrong-shape.piskel", "ANIMATION_IMPORT_INVALID"},  // 4x16 where 16x4 is expected
      {"stray-base64-character.piskel", "ANIMATION_IMPORT_INVALID"},
      {"layers-33.piskel", "ANIMATION_IMPORT_LIMIT"},
      {"duplicate-key.piskel", "ANIMATION_IMPORT_INVALID"},
      {"duplicate-key-in-layer.piskel", "ANIMATION_IMPORT_INVALID"},
      {"width-as-real.piskel", "ANIMATION_IMPORT_INVALID"},
      {"frame-counts-differ.piskel", "ANIMATION_IMPORT_INVALID"},
      {"same-frame-twice.piskel", "ANIMATION_IMPORT_INVALID"},
      {"frame-missing.piskel", "ANIMATION_IMPORT_INVALID"},
      {"opacity-1.5.piskel", "ANIMATION_IMPORT_INVALID"},
      {"chunks-and-strip.piskel", "ANIMATION_IMPORT_INVALID"},
      {"neither-chunks-nor-strip.piskel", "ANIMATION_IMPORT_INVALID"},
      {"index-beyond-frames.piskel", "ANIMATION_IMPORT_INVALID"},
      {"frames-129.piskel", "ANIMATION_IMPORT_LIMIT"},
      // The project reader's own text, not an import code.
      {"name-too-long.piskel", "Unsupported project format"},
  };
  // Every case must fail, and with exactly this text, not just any failure.
  for (const Case& c : cases) {
    auto result = import_fixture(c.file);
    ASSERT_FALSE(result) << c.file;
    EXPECT_EQ(result.error(), c.error) << c.file;
  }
  // Thirty-two layers, the limit itself, are accepted where thirty-three are refused.
  auto layers = import_fixture("layers-32.piskel");
  ASSERT_TRUE(layers) << layers.error();
  EXPECT_EQ(read_imported(layers->content).layers.size(), 32u);
}

// Layout rules and sizes on hand-made layers of a 2-frame, 1x1 project.
TEST(ExchangeImport, LayoutRules) {
  // One opaque red pixel as RGBA. Its PNG is wrapped as a data URL, and a copy with a damaged
  // checksum is wrapped as a second one.
  const std::vector<uint32_t> red = {0xFF0000FF};
  const std::string red_png = *piskel::encode_png_scaled(1, 1, red, 1);
  const std::string one = std::string(piskel::kPngDataUrlPrefix) + base64_encode(red_png);
  const std::string damaged =
      std::string(piskel::kPngDataUrlPrefix) + base64_encode(testing_support::with_damaged_crc(red_png, 0));
  // Each layer is written as its own JSON text and embedded as a string in the layers array, since
  // the importer reads every layer from a string.
  auto project_with = [](const std::string& layer_json, uint64_t frame_count) {
    std::string layer = R"({"name":"l","frameCount":)" + std::to_string(frame_count) + "," + layer_json + "}";
    return R"({"modelVersion":2,"piskel":{"name":"p","width":1,"height":1,"layers":[)" + json_string(layer) + "]}}";
  };
  struct Case {
    const char* label;
    std::string layer;
    uint64_t frames;
    const char* error;  // null: accepted
  };
  auto chunk = [&](const char* layout) { return R"({"layout":)" + std::string(layout) + R"(,"base64PNG":")" + one + R"("})"; };
  // With 1x1 frames, a chunk's PNG must be columns x rows pixels, so these 1x1 chunks fit only
  // one-cell layouts, and [[0],[1,2]] fails on its second column's height. Two chunks for one
  // frame are refused before any layout is read. Frame counts of 2^64 - 1 and 0 answer the limit
  // code, because the frame count is checked before the chunks. An index of 2^64 - 1 is at or
  // above the frame count, so it is invalid.
  const Case cases[] = {
      {"one chunk a frame", R"("chunks":[)" + chunk("[[0]]") + "," + chunk("[[1]]") + "]", 2, nullptr},
      {"no columns", R"("chunks":[)" + chunk("[]") + "]", 1, "ANIMATION_IMPORT_INVALID"},
      {"an empty column", R"("chunks":[)" + chunk("[[]]") + "]", 1, "ANIMATION_IMPORT_INVALID"},
      {"columns of different heights", R"("chunks":[)" + chunk("[[0],[1,2]]") + "]", 3, "ANIMATION_IMPORT_INVALID"},
      {"more chunks than frames", R"("chunks":[)" + chunk("[[0]]") + "," + chunk("[[0]]") + "]", 1,
       "ANIMATION_IMPORT_INVALID"},
      {"no chunks", R"("chunks":[])", 1, "ANIMATION_IMPORT_INVALID"},
      {"an index of 2^64 - 1", R"("chunks":[)" + chunk("[[18446744073709551615]]") + "]", 1, "ANIMATION_IMPORT_INVALID"},
      {"an index beyond 64 bits", R"("chunks":[)" + chunk("[[18446744073709551616]]") + "]", 1,
       "ANIMATION_IMPORT_INVALID"},
      {"a negative index", R"("chunks":[)" + chunk("[[-1]]") + "]", 1, "ANIMATION_IMPORT_INVALID"},
      {"a frame count of 2^64 - 1", R"("chunks":[)" + chunk("[[0]]") + "]", UINT64_MAX, "ANIMATION_IMPORT_LIMIT"},
      {"a frame count of 0", R"("chunks":[])", 0, "ANIMATION_IMPORT_LIMIT"},
      {"a data URL of another type", R"("chunks":[{"layout":[[0]],"base64PNG":"data:image/gif;base64,R0lG"}])", 1,
       "ANIMATION_IMPORT_INVALID"},
      {"not a PNG", R"("chunks":[{"layout":[[0]],"base64PNG":"data:image/png;base64,AAAA"}])", 1,
       "ANIMATION_IMPORT_INVALID"},
      {"a PNG whose image data is damaged", R"("chunks":[{"layout":[[0]],"base64PNG":")" + damaged + R"("}])", 1,
       "ANIMATION_IMPORT_INVALID"},
  };
  for (const Case& c : cases) {
    auto result = import_exchange_project(project_with(c.layer, c.frames));
    if (c.error == nullptr) {
      EXPECT_TRUE(result) << c.label << ": " << result.error();
    } else {
      ASSERT_FALSE(result) << c.label;
      EXPECT_EQ(result.error(), c.error) << c.label;
    }
  }
}

// What the exchange export writes, the import reads back.
TEST(ExchangeImport, ReadsBackTheExport) {
  compat_export::Document document;
  document.name = "round trip";
  document.width = 3;
  document.height = 2;
  document.layers = {{"back", true, 1.0, std::nullopt}, {"front", true, 0.25, "normal"}};
  for (uint32_t f = 0; f < 3; ++f) {
    compat_export::Frame frame;
    for (uint32_t l = 0; l < 2; ++l) {
      std::vector<uint32_t> cel;
      // The last pixel of each cel is fully transparent, yet the whole cel, colour bytes included,
      // is expected back unchanged.
      for (uint32_t i = 0; i < 6; ++i) cel.push_back(f << 24 | l << 16 | i << 8 | (i == 5 ? 0 : 255));
      frame.cels.push_back(cel);
    }
    document.frames.push_back(frame);
  }
  // The 100 ms expected below is round(1000 / 10).
  auto file = piskel::write_piskel_file(document, 10);
  ASSERT_TRUE(file) << file.error();
  auto result = import_exchange_project(*file);
  ASSERT_TRUE(result) << result.error();
  const ImportedProject project = read_imported(result->content);
  EXPECT_EQ(project.name, "round trip");
  ASSERT_EQ(project.layers.size(), 2u);
  EXPECT_EQ(project.layers[1].name, "front");
  EXPECT_EQ(project.layers[1].opacity, 0.25);
  ASSERT_EQ(project.frames.size(), 3u);
  for (size_t f = 0; f < 3; ++f) {
    EXPECT_EQ(project.frames[f].duration_ms, 100u);
    EXPECT_EQ(project.frames[f].cels, document.frames[f].cels);
  }
}

}  // namespace
}  // namespace vintra
