/*
 * Runs import_atlas_bundle on fixture bundles, on bundles made by build_atlas_bundle at several
 * scales, and on a fixture whose central directory is edited in place. It also tests
 * atlas_project_name and run_import_atlas through a scripted dialog. Each imported frame is
 * identified by comparing its cel with fixture_cel, so one comparison checks frame order and pixel
 * packing together. Each refusal case checks the exact error code returned.
 */
#include "atlas_import/atlas_import.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "animation_import/import_test_support.h"
#include "atlas_export/atlas_export.h"
#include "io/stored_zip.h"

namespace vintra {
namespace {

using testing_support::ImportedProject;
using testing_support::read_fixture;
using testing_support::read_imported;
using testing_support::ScratchFolder;
using testing_support::ScriptedDialogs;
using testing_support::write_file;

// The fixtures are written by Python's zipfile and Pillow
// (tests/fixtures/atlas/make_fixtures.py): three 4x3 frames, pixel (u, v) of
// frame f is R = 40f + 10u, G = 20v, B = 200 - f, A = 255, but (3, 2) is
// transparent with the colour bits 1, 2, 3; durations 100, 200, 300.
uint32_t fixture_pixel(uint32_t frame, uint32_t u, uint32_t v) {
  // The expected value keeps R, G and B under zero alpha, so an import that cleared the colour of
  // transparent pixels would fail.
  if (u == 3 && v == 2) return 0x01020300;
  // For example, frame 2 at (1, 0) gives R 90, G 0, B 198, A 255, that is 0x5A00C6FF.
  return (40 * frame + 10 * u) << 24 | (20 * v) << 16 | (200 - frame) << 8 | 0xFF;
}

std::vector<uint32_t> fixture_cel(uint32_t frame) {
  std::vector<uint32_t> cel;
  // Rows are the outer loop, so index v * 4 + u matches the v * source.w + u layout that cut_frame
  // writes.
  for (uint32_t v = 0; v < 3; ++v) {
    for (uint32_t u = 0; u < 4; ++u) cel.push_back(fixture_pixel(frame, u, v));
  }
  return cel;
}

Result<ImportResult> import_fixture(const char* file) { return import_atlas_bundle(read_fixture("atlas", file), "walk"); }

// The imported frames' source indices, judged by their pixels.
std::vector<uint32_t> frames_shown(const ImportedProject& project) {
  std::vector<uint32_t> shown;
  for (const auto& frame : project.frames) {
    // 99 matches no fixture frame (0 to 2), so a cel that matches none shows up as 99 in the list.
    uint32_t found = 99;
    for (uint32_t f = 0; f < 3; ++f) {
      if (frame.cels.at(0) == fixture_cel(f)) found = f;
    }
    shown.push_back(found);
  }
  return shown;
}

TEST(AtlasImport, RestoresFramesAtTheirOwnSize) {
  struct Case {
    const char* file;
    std::vector<uint32_t> shown;
    std::vector<uint64_t> durations;
    std::vector<std::string> warnings;
  };
  const std::vector<std::string> two = {"atlasImportFlattened", "atlasImportSequence"};
  const std::vector<std::string> three = {"atlasImportFlattened", "atlasImportSequence", "atlasImportUnscaled"};
  // The width and height of 4 and 3 expected below are the fixtures' source size, whatever the
  // scale. The warning lists show that a third warning appears only for scales above 1.
  const Case cases[] = {
      {"scale-3.zip", {0, 1, 2}, {100, 200, 300}, three},
      // Entries in the other order, with a mode that names no file type.
      {"scale-1.zip", {0, 1, 2}, {100, 200, 300}, two},
      // Records as arrays of their values (one frame left as an object), scale 2.
      {"array-form.zip", {0, 1, 2}, {100, 200, 300}, three},
      // Frames listed out of source order keep the array's order.
      {"shuffled.zip", {2, 0, 1}, {300, 100, 200}, two},
      {"edge-sharing.zip", {0, 1, 2}, {100, 200, 300}, two},
      {"largest-json.zip", {0, 1, 2}, {100, 200, 300}, two},
  };
  for (const Case& c : cases) {
    auto result = import_fixture(c.file);
    ASSERT_TRUE(result) << c.file << ": " << result.error();
    EXPECT_EQ(result->warnings, c.warnings) << c.file;
    const ImportedProject project = read_imported(result->content);
    EXPECT_EQ(project.version, 5u) << c.file;
    EXPECT_EQ(project.name, "walk") << c.file;
    EXPECT_EQ(project.width, 4u) << c.file;
    EXPECT_EQ(project.height, 3u) << c.file;
    ASSERT_EQ(project.layers.size(), 1u) << c.file;
    EXPECT_EQ(project.layers[0].id, "atlas-layer");
    EXPECT_EQ(project.layers[0].name, "");
    EXPECT_EQ(project.layers[0].blend_mode, "normal");
    EXPECT_EQ(project.layers[0].opacity, 1);
    EXPECT_TRUE(project.layers[0].visible);
    EXPECT_FALSE(project.layers[0].locked);
    EXPECT_EQ(frames_shown(project), c.shown) << c.file;
    std::vector<uint64_t> durations;
    for (size_t i = 0; i < project.frames.size(); ++i) {
      durations.push_back(project.frames[i].duration_ms);
      // Frame ids come from the position in the project, so in shuffled.zip "atlas-frame-0" holds
      // source frame 2.
      EXPECT_EQ(project.frames[i].id, "atlas-frame-" + std::to_string(i));
    }
    EXPECT_EQ(durations, c.durations) << c.file;
  }
}

TEST(AtlasImport, RefusesWhatItCannotRestore) {
  struct Case {
    const char* file;
    const char* error;
  };
  // Archive-level problems (extra, deflated, linked or renamed entries) all give invalid. Only
  // sizes and counts beyond the limits give the limit code.
  const Case cases[] = {
      {"extra-entry.zip", "ATLAS_IMPORT_INVALID"},         // a folder entry besides the two
      {"deflated.zip", "ATLAS_IMPORT_INVALID"},            // recompressed by another tool
      {"linked-description.zip", "ATLAS_IMPORT_INVALID"},  // the description is a symbolic link
      {"renamed-entry.zip", "ATLAS_IMPORT_INVALID"},       // "../spritesheet.json" is not "spritesheet.json"
      {"app-lower-case.zip", "ATLAS_IMPORT_UNSUPPORTED"},
      {"schema-1.zip", "ATLAS_IMPORT_UNSUPPORTED"},
      {"oversized-json.zip", "ATLAS_IMPORT_LIMIT"},  // 262,145 bytes
      {"duplicate-key.zip", "ATLAS_IMPORT_INVALID"},
      {"unknown-key.zip", "ATLAS_IMPORT_INVALID"},  // a fifth key in one frame record
      {"fraction.zip", "ATLAS_IMPORT_INVALID"},     // "duration": 200.0
      {"overlapping.zip", "ATLAS_IMPORT_INVALID"},  // two frames share one pixel
      {"frames-129.zip", "ATLAS_IMPORT_LIMIT"},
      {"frames-0.zip", "ATLAS_IMPORT_INVALID"},
      {"sheet-65537x1.zip", "ATLAS_IMPORT_LIMIT"},
      {"sheet-65536x65536.zip", "ATLAS_IMPORT_LIMIT"},  // 2^32 pixels: 0 if multiplied in 32 bits
      {"x-overflow.zip", "ATLAS_IMPORT_INVALID"},       // x + w = 2^32 + 16, not 16
      {"scale-changed.zip", "ATLAS_IMPORT_SCALE_CHANGED"},
      {"palette-sheet.zip", "ATLAS_IMPORT_INVALID"},
      {"sixteen-bit-sheet.zip", "ATLAS_IMPORT_INVALID"},
      {"sheet-size-differs.zip", "ATLAS_IMPORT_INVALID"},
  };
  for (const Case& c : cases) {
    auto result = import_fixture(c.file);
    ASSERT_FALSE(result) << c.file;
    EXPECT_EQ(result.error(), c.error) << c.file;
  }
}

TEST(AtlasImport, AWideSheetWithinTheLimitsIsRead) {
  // 65,536 x 128 pixels; the one frame (4x3 at scale 3) stands at its right edge.
  auto result = import_fixture("sheet-65536x128.zip");
  ASSERT_TRUE(result) << result.error();
  const ImportedProject project = read_imported(result->content);
  ASSERT_EQ(project.frames.size(), 1u);
  EXPECT_EQ(project.frames[0].cels[0], fixture_cel(0));
}

// What the export writes, the import reads back: pixels, durations, size.
TEST(AtlasImport, ReadsBackTheExportAtEveryScale) {
  for (uint32_t scale : {1u, 2u, 3u, 8u}) {
    const uint32_t w = 5, h = 2;
    std::vector<AtlasCell> cells;
    const uint32_t cell_w = w * scale, cell_h = h * scale;
    // Two rows of two cells, the last cell showing frame 1 again (a ping-pong copy).
    for (uint32_t i = 0; i < 3; ++i) cells.push_back({i % 2, (i % 2) * cell_w, (i / 2) * cell_h, cell_w, cell_h, 40 + 10 * i});
    const uint32_t sheet_w = 2 * cell_w, sheet_h = 2 * cell_h;
    std::vector<uint8_t> rgba(size_t{sheet_w} * sheet_h * 4, 0);
    auto source_pixel = [](uint32_t frame, uint32_t u, uint32_t v) {
      return std::array<uint8_t, 4>{static_cast<uint8_t>(frame * 100 + u), static_cast<uint8_t>(v * 7),
                                    static_cast<uint8_t>(u * v), static_cast<uint8_t>(u == 0 ? 0 : 255)};
    };
    for (const AtlasCell& cell : cells) {
      for (uint32_t y = 0; y < cell.height; ++y) {
        for (uint32_t x = 0; x < cell.width; ++x) {
          // Dividing by the scale fills each scale x scale block with one source pixel, which is
          // what cut_frame requires.
          const auto p = source_pixel(cell.source_index, x / scale, y / scale);
          std::copy(p.begin(), p.end(), rgba.begin() + ((cell.y + y) * size_t{sheet_w} + cell.x + x) * 4);
        }
      }
    }
    auto bundle = build_atlas_bundle(sheet_w, sheet_h, scale, cells, rgba);
    ASSERT_TRUE(bundle) << bundle.error();
    auto result = import_atlas_bundle(*bundle, "round trip");
    ASSERT_TRUE(result) << scale << ": " << result.error();
    EXPECT_EQ(result->warnings.size(), scale > 1 ? 3u : 2u);
    const ImportedProject project = read_imported(result->content);
    EXPECT_EQ(project.width, w);
    EXPECT_EQ(project.height, h);
    ASSERT_EQ(project.frames.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(project.frames[i].duration_ms, cells[i].duration_ms);
      for (uint32_t v = 0; v < h; ++v) {
        for (uint32_t u = 0; u < w; ++u) {
          const auto p = source_pixel(cells[i].source_index, u, v);
          // The same R, G, B, A packing from the high byte down that the import uses.
          const uint32_t expected = uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
          EXPECT_EQ(project.frames[i].cels[0][v * w + u], expected) << scale << " frame " << i << " " << u << "," << v;
        }
      }
    }
  }
}

TEST(AtlasImport, EncryptedEntriesAreRefused) {
  std::string bundle = read_fixture("atlas", "scale-1.zip");
  // Set the encryption flag of both entries in the central directory.
  for (size_t at = bundle.find("PK\x01\x02"); at != std::string::npos; at = bundle.find("PK\x01\x02", at + 4)) {
    bundle[at + 8] = static_cast<char>(bundle[at + 8] | 1);
  }
  auto result = import_atlas_bundle(bundle, "x");
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "ATLAS_IMPORT_INVALID");
}

TEST(AtlasImport, ProjectNamesAreTheStemCutToOneHundredTwentyEightCharacters) {
  EXPECT_EQ(atlas_project_name("/a/hero.walk.zip"), "hero.walk");
  const std::string long_stem(130, 'x');
  // 130 single-byte letters are cut to 128.
  EXPECT_EQ(atlas_project_name("/a/" + long_stem + ".zip"), std::string(128, 'x'));
  // Characters, not bytes: 130 two-byte letters are cut to 128 of them.
  std::string accents;
  for (int i = 0; i < 130; ++i) accents += "\xC3\xA9";
  EXPECT_EQ(atlas_project_name("/a/" + accents + ".zip"), accents.substr(0, 256));
  // The invalid byte is replaced by the bytes shown before the name is used.
  EXPECT_EQ(atlas_project_name("/a/bad\xFFname.zip"), "bad\xEF\xBF\xBDname");
}

class ImportAtlasCommand : public ::testing::Test {
 protected:
  ScratchFolder folder;
  ScriptedDialogs dialogs;
  // Only the dialog service is supplied; the other services are null.
  CommandContext context{nullptr, HostServices{&dialogs, nullptr, nullptr, {}}};

  Reply call() {
    Request request;
    request.window_label = "main";
    return run_import_atlas(request, context);
  }
};

// No answer is queued, which this test treats as a cancelled dialog. It checks that exactly one
// open dialog (not a save dialog) was shown.
TEST_F(ImportAtlasCommand, CancelAnswersNullAfterOneZipDialog) {
  const Reply reply = call();
  EXPECT_EQ(reply.kind, Reply::Kind::Json);
  EXPECT_EQ(reply.data, "null");
  ASSERT_EQ(dialogs.calls.size(), 1u);
  EXPECT_FALSE(dialogs.calls[0].save);
  ASSERT_EQ(dialogs.calls[0].filters.size(), 1u);
  EXPECT_EQ(dialogs.calls[0].filters[0].name, "vintra PNG + JSON");
  EXPECT_EQ(dialogs.calls[0].filters[0].extensions, std::vector<std::string>{"zip"});
}

TEST_F(ImportAtlasCommand, AnswersTheResultNamedByTheFile) {
  // The stem keeps its space and inner dot, so the project name is "Hero Walk.v2".
  write_file(folder / "Hero Walk.v2.zip", read_fixture("atlas", "scale-3.zip"));
  dialogs.answers.push_back(folder / "Hero Walk.v2.zip");
  const Reply reply = call();
  ASSERT_EQ(reply.kind, Reply::Kind::Json) << reply.data;
  EXPECT_EQ(reply.data.rfind(R"({"content":"{\"format\":\"kadro\",)", 0), 0u) << reply.data.substr(0, 80);
  EXPECT_NE(reply.data.find(R"(\"name\":\"Hero Walk.v2\")"), std::string::npos);
  EXPECT_NE(reply.data.find(R"("warnings":["atlasImportFlattened","atlasImportSequence","atlasImportUnscaled"]})"),
            std::string::npos);
}

TEST_F(ImportAtlasCommand, FilesThatCannotBeReadOrAreTooLargeAnswerImportCodes) {
  write_file(folder / "big.zip", "x");
  // The file is one byte over the bundle limit. The pipe and the missing file both map to the
  // invalid code through run_import_atlas.
  std::filesystem::resize_file(folder / "big.zip", kMaxAtlasBundleBytes + 1);
  ASSERT_EQ(::mkfifo((folder / "pipe.zip").c_str(), 0600), 0);
  struct Case {
    const char* file;
    const char* error;
  };
  const Case cases[] = {{"big.zip", "ATLAS_IMPORT_LIMIT"},
                        {"missing.zip", "ATLAS_IMPORT_INVALID"},
                        {"pipe.zip", "ATLAS_IMPORT_INVALID"}};
  for (const Case& c : cases) {
    dialogs.answers.push_back(folder / c.file);
    const Reply reply = call();
    EXPECT_EQ(reply.kind, Reply::Kind::Failure) << c.file;
    EXPECT_EQ(reply.data, c.error) << c.file;
  }
}

}  // namespace
}  // namespace vintra
