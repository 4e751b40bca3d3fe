#include "image_import/open_png.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "app_state.h"
#include "files/files_test_support.h"
#include "image_import/png_test_support.h"

namespace vintra {
namespace {

using testing_support::read_file;
using testing_support::ScratchFolder;
using testing_support::ScriptedDialogs;
using testing_support::write_file;

const std::filesystem::path kFixtures = std::filesystem::path(VINTRA_SOURCE_DIR) / "tests/fixtures/png";

class OpenPng : public ::testing::Test {
 protected:
  ScratchFolder folder;
  ScriptedDialogs dialogs;
  AppState state{std::nullopt};
  CommandContext context{&state, HostServices{&dialogs, nullptr, nullptr, {}}};

  Reply call() {
    Request request;
    request.window_label = "main";
    return run_open_png(request, context);
  }
};

TEST_F(OpenPng, CancelAnswersNullAfterOnePngDialog) {
  const Reply reply = call();
  EXPECT_EQ(reply.kind, Reply::Kind::Json);
  EXPECT_EQ(reply.data, "null");
  ASSERT_EQ(dialogs.calls.size(), 1u);
  EXPECT_FALSE(dialogs.calls[0].save);
  ASSERT_EQ(dialogs.calls[0].filters.size(), 1u);
  EXPECT_EQ(dialogs.calls[0].filters[0].name, "PNG");
  EXPECT_EQ(dialogs.calls[0].filters[0].extensions, std::vector<std::string>{"png"});
}

TEST_F(OpenPng, AnswersTheImageNamedByTheStem) {
  std::filesystem::copy_file(kFixtures / "rgb8.png", folder / "sprite.sheet.png");
  dialogs.answers.push_back(folder / "sprite.sheet.png");
  const Reply reply = call();
  ASSERT_EQ(reply.kind, Reply::Kind::Json) << reply.data;
  EXPECT_EQ(reply.data, R"({"name":"sprite.sheet","width":2,"height":1,"rgba":[1,2,3,255,250,251,252,255]})");
}

TEST_F(OpenPng, NamesThatAreNotUtf8AreReplacedNotRefused) {
  std::filesystem::copy_file(kFixtures / "rgb8.png", folder / "bad\xFFname.png");
  auto image = open_png_file(folder / "bad\xFFname.png");
  ASSERT_TRUE(image) << image.error();
  dialogs.answers.push_back(folder / "bad\xFFname.png");
  EXPECT_EQ(call().data.rfind("{\"name\":\"bad\xEF\xBF\xBDname\",", 0), 0u);
}

// The size is looked at before reading: 70 MB of anything is refused at once.
TEST_F(OpenPng, FilesOverSixtyFourMebibytesAreRefusedUnread) {
  const std::string png = read_file(kFixtures / "rgb8.png");
  for (auto [size, ok] : {std::pair<uintmax_t, bool>{70'000'000, false}, {67'108'865, false}, {67'108'864, true}}) {
    const auto path = folder / ("big-" + std::to_string(size) + ".png");
    write_file(path, png);
    std::filesystem::resize_file(path, size);
    auto image = open_png_file(path);
    EXPECT_EQ(image.ok(), ok) << size;
    if (!ok) {
      EXPECT_EQ(image.error(), "PNG_IMPORT_LIMIT") << size;
    }
  }
}

TEST_F(OpenPng, FilesThatCannotBeReadAnswerTheReadersText) {
  auto missing = open_png_file(folder / "missing.png");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().rfind("No such file or directory", 0), 0u) << missing.error();

  ASSERT_EQ(::mkfifo((folder / "pipe.png").c_str(), 0600), 0);
  auto pipe = open_png_file(folder / "pipe.png");
  ASSERT_FALSE(pipe);
  EXPECT_EQ(pipe.error(), "Not a regular file");
}

TEST_F(OpenPng, DecoderFailuresAndLimitsReachThePage) {
  write_file(folder / "damaged.png", testing_support::with_damaged_crc(read_file(kFixtures / "rgb8.png"), 0));
  for (auto [file, text] : {std::pair<std::filesystem::path, const char*>{kFixtures / "truncated.png", "PNG data ends too early"},
                            {kFixtures / "wide-8193x1.png", "PNG_IMPORT_LIMIT"},
                            {kFixtures / "animated-2x2.png", "PNG_IMPORT_LIMIT"},
                            {folder / "damaged.png", "IDAT: CRC error"}}) {
    dialogs.answers.push_back(file);
    const Reply reply = call();
    EXPECT_EQ(reply.kind, Reply::Kind::Failure) << file;
    EXPECT_EQ(reply.data, text) << file;
  }
}

}  // namespace
}  // namespace vintra
