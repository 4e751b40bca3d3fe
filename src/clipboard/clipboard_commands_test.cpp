#include "clipboard/clipboard_commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "app_state.h"
#include "commands.h"
#include "png_export/png_export.h"
#include "lib/blocking_pool.h"
#include "lib/dispatch_test_support.h"
#include "lib/dispatcher.h"

namespace vintra {
namespace {

using testing_support::Answer;
using testing_support::call;

std::vector<uint8_t> fixture(const std::string& name) {
  std::ifstream in(std::filesystem::path(VINTRA_SOURCE_DIR) / "tests/fixtures/png" / name, std::ios::binary);
  EXPECT_TRUE(in.good()) << name;
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::vector<uint8_t> ramp(size_t count) {
  std::vector<uint8_t> bytes(count);
  for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(i * 37 + 11);
  return bytes;
}

std::vector<uint8_t> png_of(uint32_t width, uint32_t height, const std::vector<uint8_t>& rgba) {
  auto encoded = encode_png_rgba(width, height, rgba);
  EXPECT_TRUE(encoded) << encoded.error();
  return std::vector<uint8_t>(encoded->begin(), encoded->end());
}

// A clipboard whose next answer the test sets, and which remembers what it was given.
struct ScriptedClipboard final : ClipboardService {
  ClipboardRead next_read;
  std::optional<ClipboardError> next_write_error;
  bool throw_on_read = false;
  int reads = 0;
  std::vector<std::string> written;

  ClipboardRead read_image() override {
    ++reads;
    if (throw_on_read) throw std::runtime_error("clipboard vanished");
    return next_read;
  }
  std::optional<ClipboardError> write_png(std::string png) override {
    written.push_back(std::move(png));
    return next_write_error;
  }

  void offer_png(std::vector<uint8_t> bytes) {
    next_read = {};
    next_read.offer.kind = ClipboardOffer::Kind::Png;
    next_read.offer.bytes = std::move(bytes);
  }
};

class Clipboard : public ::testing::Test {
 protected:
  ClipboardSession session;
  ScriptedClipboard clipboard;
};

TEST_F(Clipboard, AnImageOfferedAsPngArrivesAsRgba) {
  const auto rgba = ramp(5 * 3 * 4);
  clipboard.offer_png(png_of(5, 3, rgba));
  auto image = read_clipboard(session, &clipboard);
  ASSERT_TRUE(image) << image.error();
  ASSERT_TRUE(image->has_value());
  EXPECT_EQ((*image)->width, 5u);
  EXPECT_EQ((*image)->height, 3u);
  EXPECT_EQ((*image)->rgba, rgba);
}

// An empty clipboard, or one holding only text, is no failure.
TEST_F(Clipboard, NoImageIsAnsweredAsNone) {
  auto image = read_clipboard(session, &clipboard);
  ASSERT_TRUE(image) << image.error();
  EXPECT_FALSE(image->has_value());
}

// The limits hold for images from other programs exactly as for our own.
TEST_F(Clipboard, OfferedImagesAreHeldToTheLimits) {
  struct Case {
    const char* file;
    bool answered;
  };
  const Case cases[] = {
      {"sheet-8192x512.png", true},       // exactly 4,194,304 pixels
      {"wide-8193x1.png", false},         // a side above 8192
      {"tall-4096x1025.png", false},      // 4,198,400 pixels
      {"animated-2x2.png", false},        // only its first frame would arrive
      {"huge-100000x100000.png", false},  // refused from its header: 40 GB are never asked for
  };
  for (const Case& c : cases) {
    clipboard.offer_png(fixture(c.file));
    auto image = read_clipboard(session, &clipboard);
    if (c.answered) {
      ASSERT_TRUE(image) << c.file << ": " << image.error();
      EXPECT_TRUE(image->has_value()) << c.file;
    } else {
      ASSERT_FALSE(image) << c.file;
      EXPECT_EQ(image.error(), "CLIPBOARD_IMAGE_LIMIT") << c.file;
    }
  }
  // 2048 x 2048 is within both limits.
  clipboard.offer_png(png_of(2048, 2048, std::vector<uint8_t>(2048 * 2048 * 4, 9)));
  auto square = read_clipboard(session, &clipboard);
  ASSERT_TRUE(square) << square.error();
  EXPECT_TRUE(square->has_value());
}

TEST_F(Clipboard, AnOversizedEncodingIsRefusedUndecoded) {
  auto bytes = fixture("plain-13x11.png");
  bytes.resize(kMaxClipboardPngBytes + 1);
  clipboard.offer_png(std::move(bytes));
  auto image = read_clipboard(session, &clipboard);
  ASSERT_FALSE(image);
  EXPECT_EQ(image.error(), "CLIPBOARD_IMAGE_LIMIT");
}

TEST_F(Clipboard, ReadFailuresKeepTheirMeaning) {
  struct Case {
    const char* label;
    ClipboardRead read;
    std::string expected;
  };
  ClipboardRead bmp;
  bmp.offer.kind = ClipboardOffer::Kind::OtherImage;
  bmp.offer.type = "image/bmp";
  ClipboardRead broken_png;
  broken_png.offer.kind = ClipboardOffer::Kind::Png;
  broken_png.offer.bytes = {'n', 'o', 't', ' ', 'p', 'n', 'g'};
  const Case cases[] = {
      {"owner does not answer", {{}, ClipboardError{true, "no answer"}}, "CLIPBOARD_BUSY"},
      {"service failure", {{}, ClipboardError{false, "The display is gone"}}, "CLIPBOARD_FAILED: The display is gone"},
      {"an image in another format", bmp, "CLIPBOARD_FAILED: The clipboard image is offered as image/bmp, not as PNG"},
  };
  for (const Case& c : cases) {
    clipboard.next_read = c.read;
    auto image = read_clipboard(session, &clipboard);
    ASSERT_FALSE(image) << c.label;
    EXPECT_EQ(image.error(), c.expected) << c.label;
  }
  // Bytes that are no PNG, and none at all, fail with the decoder's text.
  ClipboardRead empty_png;
  empty_png.offer.kind = ClipboardOffer::Kind::Png;
  for (const ClipboardRead& offered : {broken_png, empty_png}) {
    clipboard.next_read = offered;
    auto image = read_clipboard(session, &clipboard);
    ASSERT_FALSE(image);
    EXPECT_EQ(image.error().rfind("CLIPBOARD_FAILED: ", 0), 0u) << image.error();
    EXPECT_GT(image.error().size(), std::string("CLIPBOARD_FAILED: ").size());
  }
}

TEST_F(Clipboard, WritesAreCheckedBeforeTheClipboardIsTouched) {
  struct Case {
    const char* label;
    uint64_t width, height;
    size_t bytes;
    bool written;
  };
  const Case cases[] = {
      {"width 0", 0, 1, 0, false},
      {"8193 x 1", 8193, 1, 8193 * 4, false},
      {"4096 x 1025", 4096, 1025, size_t{4096} * 1025 * 4, false},
      {"one byte too few", 2, 2, 15, false},
      {"one byte too many", 2, 2, 17, false},
      {"8192 x 512", 8192, 512, size_t{8192} * 512 * 4, true},
      {"2048 x 2048", 2048, 2048, size_t{2048} * 2048 * 4, true},
  };
  for (const Case& c : cases) {
    const size_t before = clipboard.written.size();
    auto written = write_clipboard(session, &clipboard, c.width, c.height, std::vector<uint8_t>(c.bytes, 200));
    EXPECT_EQ(written.ok(), c.written) << c.label;
    if (!c.written) {
      EXPECT_EQ(written.error(), "CLIPBOARD_IMAGE_LIMIT") << c.label;
    }
    EXPECT_EQ(clipboard.written.size(), before + (c.written ? 1 : 0)) << c.label;
  }
}

TEST_F(Clipboard, AWrittenImageIsAPngOfExactlyItsPixels) {
  // Transparent pixels keep their colour bits: the image is not premultiplied.
  const auto rgba = ramp(4 * 2 * 4);
  ASSERT_TRUE(write_clipboard(session, &clipboard, 4, 2, rgba));
  ASSERT_EQ(clipboard.written.size(), 1u);
  PngMemorySource source(std::span(reinterpret_cast<const uint8_t*>(clipboard.written[0].data()),
                                   clipboard.written[0].size()));
  PngDecode decoded = decode_png(source, PngLimits{});
  ASSERT_TRUE(decoded.ok()) << decoded.error.text;
  EXPECT_EQ(decoded.image->width, 4u);
  EXPECT_EQ(decoded.image->height, 2u);
  EXPECT_EQ(decoded.image->rgba, rgba);
}

TEST_F(Clipboard, WriteFailuresKeepTheirMeaning) {
  clipboard.next_write_error = ClipboardError{true, "held"};
  EXPECT_EQ(write_clipboard(session, &clipboard, 1, 1, ramp(4)).error(), "CLIPBOARD_BUSY");
  clipboard.next_write_error = ClipboardError{false, "The clipboard could not be taken"};
  EXPECT_EQ(write_clipboard(session, &clipboard, 1, 1, ramp(4)).error(),
            "CLIPBOARD_FAILED: The clipboard could not be taken");
}

TEST_F(Clipboard, TheFirstUseTakesTheHandleForGood) {
  EXPECT_EQ(read_clipboard(session, nullptr).error(), "CLIPBOARD_FAILED: The system clipboard is not available");
  ASSERT_TRUE(read_clipboard(session, &clipboard));
  // Later callers reach the same clipboard, whatever they bring.
  ASSERT_TRUE(read_clipboard(session, nullptr));
  EXPECT_EQ(clipboard.reads, 2);
}

// A job that fails while it reads leaves the session broken for good.
TEST_F(Clipboard, AFailureInsideTheLockBreaksItForLaterCommands) {
  clipboard.throw_on_read = true;
  EXPECT_THROW((void)read_clipboard(session, &clipboard), std::runtime_error);
  clipboard.throw_on_read = false;
  const int reads = clipboard.reads;
  EXPECT_EQ(read_clipboard(session, &clipboard).error(), "CLIPBOARD_FAILED");
  EXPECT_EQ(write_clipboard(session, &clipboard, 1, 1, ramp(4)).error(), "CLIPBOARD_FAILED");
  EXPECT_EQ(clipboard.reads, reads);
  EXPECT_TRUE(clipboard.written.empty());
}

class ClipboardCommands : public ::testing::Test {
 protected:
  const CommandTable table = program_commands();
  std::shared_ptr<AppState> state = make_app_state(0, nullptr);
  ScriptedClipboard clipboard;
  CommandContext context{state.get(), HostServices{nullptr, &clipboard, nullptr, {}}};

  Reply run(const char* command, std::string body) {
    Answer answer;
    EXPECT_TRUE(invoke_handler(call(command, std::move(body)), answer.handle(), table, context));
    return answer.wait();
  }
};

TEST_F(ClipboardCommands, TheReadAnswerIsTheImageRecordOrNull) {
  EXPECT_EQ(run("read_clipboard_image", "{}").data, "null");
  clipboard.offer_png(png_of(2, 1, {1, 2, 3, 4, 250, 251, 252, 0}));
  const Reply reply = run("read_clipboard_image", "{}");
  EXPECT_EQ(reply.kind, Reply::Kind::Json);
  EXPECT_EQ(reply.data, R"({"width":2,"height":1,"rgba":[1,2,3,4,250,251,252,0]})");
}

TEST_F(ClipboardCommands, WriteTakesItsArgumentsAndAnswersNull) {
  const Reply written = run("write_clipboard_image", R"({"width":1,"height":1,"rgba":[9,8,7,6]})");
  EXPECT_EQ(written.kind, Reply::Kind::Json);
  EXPECT_EQ(written.data, "null");
  EXPECT_EQ(clipboard.written.size(), 1u);

  struct Case {
    std::string body;
    std::string expected_prefix;
  };
  const Case cases[] = {
      {R"({"width":1,"height":1,"rgba":[256,0,0,0]})", "invalid args `rgba` for command `write_clipboard_image`"},
      {R"({"width":-1,"height":1,"rgba":[]})", "invalid args `width` for command `write_clipboard_image`"},
      {R"({"width":1,"rgba":[0,0,0,0]})", "invalid args `height` for command `write_clipboard_image`"},
      {R"({"width":0,"height":1,"rgba":[]})", "CLIPBOARD_IMAGE_LIMIT"},
      {R"({"width":1,"height":1,"rgba":[0,0,0]})", "CLIPBOARD_IMAGE_LIMIT"},
  };
  for (const Case& c : cases) {
    const Reply reply = run("write_clipboard_image", c.body);
    EXPECT_EQ(reply.kind, Reply::Kind::Failure) << c.body;
    EXPECT_EQ(reply.data.rfind(c.expected_prefix, 0), 0u) << c.body << " -> " << reply.data;
  }
  EXPECT_EQ(clipboard.written.size(), 1u);
}

}  // namespace
}  // namespace vintra
