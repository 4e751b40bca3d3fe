#include "commands.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "app_state.h"
#include "lib/blocking_pool.h"
#include "lib/dispatch_test_support.h"
#include "lib/dispatcher.h"

namespace vintra {
namespace {

using testing_support::Answer;
using testing_support::call;

// Every dialog is cancelled, so a command that asks for one answers at once.
struct CancellingDialogs final : DialogService {
  std::optional<std::filesystem::path> open_file(const std::string&, const std::vector<FileFilter>&) override {
    return std::nullopt;
  }
  std::optional<std::filesystem::path> save_file(const std::string&, const std::vector<FileFilter>&,
                                                 const std::string&) override {
    return std::nullopt;
  }
};

class ProgramCommands : public ::testing::Test {
 protected:
  const CommandTable table = program_commands();
  std::shared_ptr<AppState> state = make_app_state(0, nullptr);
  CancellingDialogs dialogs;
  CommandContext context{state.get(), HostServices{&dialogs, nullptr, nullptr, {}}};
};

TEST_F(ProgramCommands, EveryCommandHasItsCode) {
  EXPECT_TRUE(table.missing().empty());
}

// Arguments that satisfy each command's declared page arguments.
std::string valid_body(Command command) {
  switch (command) {
    case Command::DeleteRecovery:
    case Command::ReadRecovery: return R"({"id":"00000000-0000-0000-0000-000000000000"})";
    case Command::WriteRecovery: return R"({"id":"x","content":"{}"})";
    case Command::SaveProject: return R"({"content":"{}","fileId":null})";
    case Command::ExportPng: return R"({"name":"a","width":1,"height":1,"rgba":[1,2,3,4]})";
    case Command::SavePaletteFile: return R"({"name":"p","format":"gpl","content":"GIMP Palette\n"})";
    case Command::WriteClipboardImage: return R"({"width":1,"height":1,"rgba":[0,0,0,0]})";
    case Command::OpenPreview: return R"({"session":"s"})";
    case Command::ImportAnimation: return R"({"format":"gif"})";
    case Command::ResizePixelSource: return R"({"id":1,"width":2,"height":2,"method":"nearest"})";
    case Command::ExportGif: return R"({"name":"a","width":1,"height":1,"frames":[{"rgba":[1,2,3,4],"durationMs":100}]})";
    case Command::ExportAtlas:
      return R"({"name":"a","width":1,"height":1,"scale":1,"frames":[{"sourceIndex":0,"x":0,"y":0,"width":1,"height":1,"durationMs":100}],"rgba":[1,2,3,4]})";
    default: return "{}";
  }
}

TEST_F(ProgramCommands, EveryCommandReachesItsTaskFromEitherWindow) {
  for (const char* window : {"main", "animation-preview"}) {
    for (size_t i = 0; i < kCommandCount; ++i) {
      const auto command = static_cast<Command>(i);
      if (command == Command::ReleasePixelSource) continue;
      const std::string name(command_name(command));
      Answer answer;
      ASSERT_TRUE(invoke_handler(call(name, valid_body(command), window), answer.handle(), table, context)) << name;
      const Reply reply = answer.wait();
      // Every command answers from its own task: no stand-in is left.
      EXPECT_EQ(reply.data.find("not available yet"), std::string::npos) << name << ": " << reply.data;
    }
  }
}

TEST_F(ProgramCommands, IllFormedArgumentsAreAnsweredByTheTask) {
  struct Case {
    const char* command;
    std::string body;
    bool raw;
    const char* key;
  };
  const Case cases[] = {
      {"save_project", R"({"content":"{}","fileId":"12"})", false, "fileId"},
      {"export_png", R"({"name":"a","width":1,"height":1,"rgba":[256]})", false, "rgba"},
      {"export_png", R"({"name":"a","width":1,"height":1,"rgba":[-1]})", false, "rgba"},
      {"export_png", R"({"name":"a","width":1,"height":1,"rgba":[1.5]})", false, "rgba"},
      {"delete_recovery", "00000000-0000-0000-0000-000000000000", true, "id"},
      {"export_gif", R"({"name":"a","width":1,"height":1,"frames":[{"rgba":[],"durationMs":1,"x":1}]})", false,
       "frames"},
  };
  for (const Case& c : cases) {
    Request request = call(c.command, c.body);
    request.raw_body = c.raw;
    Answer answer;
    ASSERT_TRUE(invoke_handler(std::move(request), answer.handle(), table, context));
    const Reply reply = answer.wait();
    EXPECT_EQ(reply.kind, Reply::Kind::Failure);
    const std::string prefix = std::string("invalid args `") + c.key + "` for command `" + c.command + "`";
    EXPECT_EQ(reply.data.rfind(prefix, 0), 0u) << reply.data;
  }
  // A command without page arguments ignores stray keys.
  Answer answer;
  ASSERT_TRUE(invoke_handler(call("import_atlas", R"({"stray":1})"), answer.handle(), table, context));
  EXPECT_EQ(answer.wait().data, "null");
}

void hold_image(AppState& state, uint64_t id) {
  auto held = state.pixel_sources.held.lock();
  ASSERT_TRUE(held.ok());
  **held = HeldSource{id, std::make_shared<PixelSource>()};
}

std::optional<uint64_t> held_id(AppState& state) {
  auto held = state.pixel_sources.held.lock();
  if (!held || !**held) return std::nullopt;
  return (**held)->id;
}

TEST_F(ProgramCommands, ReleasePixelSourceIsAnsweredInPlace) {
  hold_image(*state, 7);
  struct Case {
    const char* label;
    std::string body;
    bool raw;
    Reply::Kind kind;
    std::optional<uint64_t> held_after;
  };
  const Case cases[] = {
      {"another id changes nothing", R"({"id":5})", false, Reply::Kind::Json, 7},
      {"id as a string of digits", R"({"id":"7"})", false, Reply::Kind::Failure, 7},
      {"id with a fraction", R"({"id":7.0})", false, Reply::Kind::Failure, 7},
      {"raw body", "7", true, Reply::Kind::Failure, 7},
      {"missing id", R"({})", false, Reply::Kind::Failure, 7},
      {"the held id releases it", R"({"id":7})", false, Reply::Kind::Json, std::nullopt},
      {"nothing held is no failure", R"({"id":7})", false, Reply::Kind::Json, std::nullopt},
  };
  for (const Case& c : cases) {
    Request request = call("release_pixel_source", c.body);
    request.raw_body = c.raw;
    std::optional<Reply> reply;
    ASSERT_TRUE(invoke_handler(std::move(request), [&](Reply r) { reply = std::move(r); }, table, context));
    ASSERT_TRUE(reply.has_value()) << c.label << ": answered before the dispatcher returns";
    EXPECT_EQ(reply->kind, c.kind) << c.label << ": " << reply->data;
    if (c.kind == Reply::Kind::Json) {
      EXPECT_EQ(reply->data, "null") << c.label;
    }
    EXPECT_EQ(held_id(*state), c.held_after) << c.label;
  }
}

// A job that fails while it holds a shared object's lock leaves it broken:
// later users get the object's fixed text, for the rest of the process.
template <class T>
void break_lock(Guarded<T>& guarded) {
  BlockingPool pool(1);
  Answer answer;
  run_command_task(
      pool,
      [&guarded]() -> Reply {
        auto held = guarded.lock();
        if (!held) return Reply::failure(held.error());
        throw std::runtime_error("half-way");
      },
      answer.handle());
  EXPECT_NE(answer.wait().data.find("half-way"), std::string::npos);
}

TEST_F(ProgramCommands, BrokenLocksGiveEachObjectsFixedText) {
  break_lock(state->file_session.record);
  break_lock(state->startup_project.path);
  break_lock(state->clipboard_session.handle);
  break_lock(state->pixel_sources.held);

  EXPECT_EQ(state->file_session.record.lock().error(), "File session unavailable");
  EXPECT_EQ(state->startup_project.path.lock().error(), "Startup state unavailable");
  EXPECT_EQ(state->clipboard_session.handle.lock().error(), "CLIPBOARD_FAILED");
  EXPECT_EQ(state->pixel_sources.held.lock().error(), "pixelSourceInvalid");

  std::optional<Reply> reply;
  ASSERT_TRUE(invoke_handler(call("release_pixel_source", R"({"id":1})"), [&](Reply r) { reply = std::move(r); },
                             table, context));
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(reply->kind, Reply::Kind::Failure);
  EXPECT_EQ(reply->data, "pixelSourceInvalid");
}

}  // namespace
}  // namespace vintra
