#include "pixel_source/pixel_source_commands.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "files/files_test_support.h"
#include "app_state.h"
#include "lib/blocking_pool.h"
#include "pixel_source/pixel_source_test_support.h"

namespace vintra {
namespace {

using namespace pixel_source_testing;
using testing_support::ScratchFolder;
using testing_support::ScriptedDialogs;
using testing_support::write_file;

class PixelSourceCommands : public ::testing::Test {
 protected:
  ScratchFolder folder;
  ScriptedDialogs dialogs;
  std::unique_ptr<AppState> state = std::make_unique<AppState>(std::nullopt);
  CommandContext context{state.get(), HostServices{&dialogs, nullptr, nullptr, {}}};

  static Request call(std::string body) {
    Request request;
    request.window_label = "main";
    request.body = std::move(body);
    return request;
  }
  // Opens the file through the dialog, as the page does.
  Reply open(const std::optional<std::filesystem::path>& chosen) {
    dialogs.answers.push_back(chosen);
    Request request = call("{}");
    return run_open_pixel_source(request, context);
  }
  Reply resize(const std::string& body) {
    Request request = call(body);
    return run_resize_pixel_source(request, context);
  }
  std::filesystem::path grey_jpeg(const std::string& name, uint32_t width, uint32_t height) {
    const auto path = folder / name;
    write_file(path, encode_jpeg(flat_jpeg(width, height, {90})));
    return path;
  }
};

// Leaves the lock the way a job that failed while holding it would.
void break_lock(PixelSources& sources) {
  try {
    auto held = sources.held.lock();
    throw std::runtime_error("half-way");
  } catch (const std::runtime_error&) {
  }
}

TEST_F(PixelSourceCommands, OpenAnswersIdNameSizeAndPreviewInThisOrder) {
  const Reply reply = open(grey_jpeg("hé llo.photo.jpg", 2, 1));
  ASSERT_EQ(reply.kind, Reply::Kind::Json) << reply.data;
  EXPECT_EQ(reply.data,
            R"({"id":1,"name":"hé llo.photo","width":2,"height":1,"preview":{"width":2,"height":1,"rgba":[90,90,90,255,90,90,90,255]}})");
  ASSERT_EQ(dialogs.calls.size(), 1u);
  EXPECT_FALSE(dialogs.calls[0].save);
  EXPECT_EQ(dialogs.calls[0].window, "main");
  ASSERT_EQ(dialogs.calls[0].filters.size(), 1u);
  EXPECT_EQ(dialogs.calls[0].filters[0].name, "PNG / JPEG");
  EXPECT_EQ(dialogs.calls[0].filters[0].extensions, (std::vector<std::string>{"png", "jpg", "jpeg"}));
}

TEST_F(PixelSourceCommands, KindComesFromTheBytesWhateverTheExtension) {
  const auto png_as_jpg = folder / "sprite.jpg";
  write_file(png_as_jpg, make_png(1, 1, {10, 20, 30, 40}));
  EXPECT_EQ(open(png_as_jpg).data,
            R"({"id":1,"name":"sprite","width":1,"height":1,"preview":{"width":1,"height":1,"rgba":[10,20,30,40]}})");
  const auto jpeg_as_png = folder / "photo.png";
  write_file(jpeg_as_png, read_fixture("jpeg-named.png"));
  EXPECT_EQ(open(jpeg_as_png).kind, Reply::Kind::Json);
  const auto gif_as_png = folder / "anim.png";
  write_file(gif_as_png, read_fixture("gif-named.png"));
  EXPECT_EQ(open(gif_as_png).data, "pixelSourceInvalid");
}

TEST_F(PixelSourceCommands, CancelledDialogStillUsesUpAnId) {
  EXPECT_EQ(open(std::nullopt).data, "null");
  const Reply reply = open(grey_jpeg("a.jpg", 1, 1));
  EXPECT_EQ(reply.data.rfind(R"({"id":2,"name":"a",)", 0), 0u) << reply.data;
}

TEST_F(PixelSourceCommands, PreviewIsAtMost512OnTheLongerSide) {
  const Reply reply = open(grey_jpeg("wide.jpg", 2000, 1000));
  ASSERT_EQ(reply.kind, Reply::Kind::Json) << reply.data;
  EXPECT_NE(reply.data.find(R"("width":2000,"height":1000,"preview":{"width":512,"height":256,)"), std::string::npos);
}

TEST_F(PixelSourceCommands, FilesThatCannotBeReadAreRefusedWithoutWaiting) {
  const auto fifo = folder / "pipe.jpg";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const auto big = folder / "big.jpg";
  write_file(big, "");
  std::filesystem::resize_file(big, kMaxPixelSourceFileBytes + 1);
  const auto exactly = folder / "exactly.jpg";
  write_file(exactly, "");
  std::filesystem::resize_file(exactly, kMaxPixelSourceFileBytes);
  const struct {
    const char* name;
    std::filesystem::path path;
    const char* text;
  } cases[] = {
      {"missing", folder / "missing.jpg", "pixelSourceInvalid"},
      {"a folder", folder.path(), "pixelSourceInvalid"},
      {"a FIFO", fifo, "pixelSourceInvalid"},
      {"one byte over 64 MiB", big, "pixelSourceLimit"},
      {"64 MiB of zeros", exactly, "pixelSourceInvalid"},
  };
  for (const auto& c : cases) {
    const Reply reply = open(c.path);
    EXPECT_EQ(reply.kind, Reply::Kind::Failure) << c.name;
    EXPECT_EQ(reply.data, c.text) << c.name;
  }
  // Nothing was held by any of them.
  EXPECT_EQ(resize(R"({"id":1,"width":1,"height":1,"method":"smooth"})").data, "pixelSourceExpired");
}

TEST_F(PixelSourceCommands, ResizeAnswersAnImageWithoutName) {
  ASSERT_EQ(open(grey_jpeg("a.jpg", 4, 2)).kind, Reply::Kind::Json);
  const Reply reply = resize(R"({"id":1,"width":2,"height":1,"method":"nearest"})");
  EXPECT_EQ(reply.data, R"({"width":2,"height":1,"rgba":[90,90,90,255,90,90,90,255]})");
}

TEST_F(PixelSourceCommands, ResizeFailures) {
  ASSERT_EQ(open(grey_jpeg("a.jpg", 4, 2)).kind, Reply::Kind::Json);
  const struct {
    const char* name;
    const char* body;
    const char* text;
  } cases[] = {
      {"another id", R"({"id":2,"width":2,"height":1,"method":"smooth"})", "pixelSourceExpired"},
      {"too wide", R"({"id":1,"width":1025,"height":10,"method":"smooth"})", "pixelOptionsInvalid"},
      {"method in another case", R"({"id":1,"width":2,"height":1,"method":"Smooth"})", "pixelOptionsInvalid"},
      // The held source is looked up before the options are judged.
      {"both", R"({"id":9,"width":0,"height":1,"method":"Smooth"})", "pixelSourceExpired"},
  };
  for (const auto& c : cases) {
    const Reply reply = resize(c.body);
    EXPECT_EQ(reply.kind, Reply::Kind::Failure) << c.name;
    EXPECT_EQ(reply.data, c.text) << c.name;
  }
  const Reply bad_argument = resize(R"({"id":"1","width":2,"height":1,"method":"smooth"})");
  EXPECT_EQ(bad_argument.data.rfind("invalid args `id` for command `resize_pixel_source`", 0), 0u) << bad_argument.data;
}

TEST_F(PixelSourceCommands, ReleaseThenResizeIsExpiredAnotherIdKeepsTheSource) {
  ASSERT_EQ(open(grey_jpeg("a.jpg", 4, 2)).kind, Reply::Kind::Json);
  const std::string body = R"({"id":1,"width":2,"height":2,"method":"smooth"})";
  ASSERT_TRUE(release_pixel_source(state->pixel_sources, 5));
  EXPECT_EQ(resize(body).kind, Reply::Kind::Json);
  ASSERT_TRUE(release_pixel_source(state->pixel_sources, 1));
  EXPECT_EQ(resize(body).data, "pixelSourceExpired");
}

TEST_F(PixelSourceCommands, NewerSourceReplacesTheHeldOne) {
  ASSERT_EQ(open(grey_jpeg("a.jpg", 4, 2)).kind, Reply::Kind::Json);
  ASSERT_EQ(open(grey_jpeg("b.jpg", 3, 3)).kind, Reply::Kind::Json);
  EXPECT_EQ(resize(R"({"id":1,"width":1,"height":1,"method":"smooth"})").data, "pixelSourceExpired");
  EXPECT_EQ(resize(R"({"id":2,"width":1,"height":1,"method":"smooth"})").kind, Reply::Kind::Json);
}

TEST_F(PixelSourceCommands, ReleaseDoesNotWaitForAResizeThatHoldsTheImage) {
  ASSERT_EQ(open(grey_jpeg("a.jpg", 4, 2)).kind, Reply::Kind::Json);
  // What a resize holds while it resamples: its own reference, no lock.
  auto in_use = find_pixel_source(state->pixel_sources, 1);
  ASSERT_TRUE(in_use);
  // On this same thread: were the lock still held, this would never return.
  ASSERT_TRUE(release_pixel_source(state->pixel_sources, 1));
  // The resize finishes on the image it started with ...
  EXPECT_EQ((*in_use)->width, 4u);
  EXPECT_EQ((*in_use)->rgba.size(), 4u * 2 * 4);
  EXPECT_EQ((*in_use)->rgba[0], 90);
  // ... and the next one finds nothing held.
  EXPECT_EQ(resize(R"({"id":1,"width":1,"height":1,"method":"smooth"})").data, "pixelSourceExpired");
}

TEST_F(PixelSourceCommands, BrokenLockAnswersInvalidEverywhere) {
  break_lock(state->pixel_sources);
  EXPECT_EQ(open(grey_jpeg("a.jpg", 1, 1)).data, "pixelSourceInvalid");
  EXPECT_EQ(resize(R"({"id":1,"width":1,"height":1,"method":"smooth"})").data, "pixelSourceInvalid");
  auto released = release_pixel_source(state->pixel_sources, 1);
  ASSERT_FALSE(released);
  EXPECT_EQ(released.error(), "pixelSourceInvalid");
}

}  // namespace
}  // namespace vintra
