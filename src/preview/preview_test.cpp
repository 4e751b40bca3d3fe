#include "preview/preview.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "lib/dispatch_test_support.h"

namespace vintra {
namespace {

using testing_support::call;

struct RecordingWindows final : WindowService {
  std::vector<std::string> opened;
  int destroyed = 0;
  std::optional<std::string> failure;
  std::optional<std::string> open_preview(const std::string& session) override {
    opened.push_back(session);
    return failure;
  }
  void destroy_preview() override { ++destroyed; }
};

constexpr const char* kSession = "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d";

class OpenPreview : public ::testing::Test {
 protected:
  RecordingWindows windows;
  CommandContext context{nullptr, HostServices{nullptr, nullptr, &windows, {}}};

  Reply open(const std::string& body, const std::string& window = "main") {
    Request request = call("open_preview", body, window);
    return run_open_preview(request, context);
  }
};

TEST(PreviewSessionId, AcceptsOnlyThirtySixLowerCaseHexDigitsAndHyphens) {
  struct Case {
    std::string session;
    bool valid;
  };
  const Case cases[] = {
      {kSession, true},
      {"------------------------------------", true},  // where the hyphens stand is not checked
      {"0123456789abcdef0123456789abcdef0123", true},
      {"0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D", false},
      {"0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4", false},    // 35
      {"0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d0", false},  // 37
      {"0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4g", false},
      {"0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c&x", false},
      {std::string("0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4") + '\0', false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_preview_session_id(c.session), c.valid) << c.session;
}

TEST_F(OpenPreview, MainWithAValidSessionOpensThePreviewAndAnswersNull) {
  const Reply reply = open(std::string(R"({"session":")") + kSession + "\"}");
  EXPECT_EQ(reply.kind, Reply::Kind::Json);
  EXPECT_EQ(reply.data, "null");
  EXPECT_EQ(windows.opened, std::vector<std::string>{kSession});
}

TEST_F(OpenPreview, OtherCallersAndMalformedSessionsAreRefusedBeforeAnyWindowIsTouched) {
  struct Case {
    std::string window;
    std::string session;
  };
  const Case cases[] = {
      {"animation-preview", kSession},
      {"Main", kSession},
      {"", kSession},
      {"main", "0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D"},
      {"main", "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4"},
  };
  for (const Case& c : cases) {
    const Reply reply = open(R"({"session":")" + c.session + "\"}", c.window);
    EXPECT_EQ(reply.kind, Reply::Kind::Failure) << c.window << " " << c.session;
    EXPECT_EQ(reply.data, "previewOpenFailed") << c.window << " " << c.session;
  }
  EXPECT_TRUE(windows.opened.empty());
}

TEST_F(OpenPreview, ASessionThatIsNoTextIsTheHostsArgumentError) {
  for (const char* body : {R"({})", R"({"session":36})", R"({"session":null})"}) {
    const Reply reply = open(body, "animation-preview");
    EXPECT_EQ(reply.kind, Reply::Kind::Failure) << body;
    EXPECT_EQ(reply.data.rfind("invalid args `session` for command `open_preview`", 0), 0u) << reply.data;
  }
  EXPECT_TRUE(windows.opened.empty());
}

TEST_F(OpenPreview, TheHostsFailureTextIsTheAnswer) {
  windows.failure = "cannot show the window";
  const Reply reply = open(std::string(R"({"session":")") + kSession + "\"}");
  EXPECT_EQ(reply.kind, Reply::Kind::Failure);
  EXPECT_EQ(reply.data, "cannot show the window");
}

TEST(ClosePreviewOnMainDestroyed, OnlyTheDestructionOfMainTakesThePreview) {
  struct Case {
    const char* label;
    WindowEvent event;
    int destroyed;
  };
  const Case cases[] = {
      {"main", WindowEvent::Destroyed, 1},
      {"main", WindowEvent::CloseRequested, 0},
      {"animation-preview", WindowEvent::Destroyed, 0},
      {"mainx", WindowEvent::Destroyed, 0},
  };
  for (const Case& c : cases) {
    RecordingWindows windows;
    close_preview_on_main_destroyed(c.label, c.event, windows);
    EXPECT_EQ(windows.destroyed, c.destroyed) << c.label;
  }
}

}  // namespace
}  // namespace vintra
