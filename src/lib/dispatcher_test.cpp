#include "lib/dispatcher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "lib/app_state.h"
#include "lib/blocking_pool.h"
#include "lib/commands.h"

namespace vintra {
namespace {

using namespace std::chrono_literals;

// Collects the one answer of a call; counts answers to catch a second one.
struct Answer {
  std::promise<Reply> promise;
  std::shared_ptr<int> count = std::make_shared<int>(0);
  ReplyHandle handle() {
    return [this, count = count](Reply reply) {
      if (++*count == 1) promise.set_value(std::move(reply));
    };
  }
  Reply wait() {
    auto future = promise.get_future();
    EXPECT_EQ(future.wait_for(10s), std::future_status::ready);
    return future.get();
  }
};

Request call(std::string command, std::string body = "{}", std::string window = "main") {
  Request request;
  request.command = std::move(command);
  request.window_label = std::move(window);
  request.body = std::move(body);
  return request;
}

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

class Dispatcher : public ::testing::Test {
 protected:
  std::unique_ptr<AppState> state = make_app_state(0, nullptr);
  CancellingDialogs dialogs;
  CommandContext context{state.get(), HostServices{&dialogs, nullptr, nullptr, {}}};
};

TEST(CommandNames, EveryNameMatchesItselfAndNothingElseMatches) {
  for (size_t i = 0; i < kCommandCount; ++i) {
    const auto command = static_cast<Command>(i);
    const std::string name(command_name(command));
    EXPECT_EQ(match_command(name), command) << name;
    EXPECT_GE(name.size(), 8u);
    EXPECT_LE(name.size(), 26u);
  }
  const char* refused[] = {
      "",
      "open_pn",                      // cut short
      "Open_png",                     // other letter case
      "OPEN_PNG",
      "open_png ",                    // trailing space
      " open_png",
      "open_pngs",                    // 9 characters
      "export_co",                    // prefix of export_compatible
      "export_compatibl",
      "export_compatible_",
      "export_pngx",                  // 11 characters
      "read_clipboard_images",        // 21 characters, not a command
      "write_clipboard_images",       // 22
      "open_startup_project_byte",    // 25
      "open_startup_project_bytess",  // 27
      "save\0project",                // embedded zero, 12 characters
      "list-recoveries",
  };
  for (const char* name : refused) EXPECT_EQ(match_command(name), std::nullopt) << name;
  // Every cut of the longest name, 0 to 25 characters, and a longer name.
  const std::string longest = "open_startup_project_bytes";
  for (size_t length = 0; length < longest.size(); ++length) {
    EXPECT_EQ(match_command(longest.substr(0, length)), std::nullopt) << length;
  }
  EXPECT_EQ(match_command(longest + "_"), std::nullopt);
  EXPECT_EQ(match_command(std::string_view("save\0project", 12)), std::nullopt);
  EXPECT_NE(match_command("export_c"), match_command("export_compatible"));
}

TEST_F(Dispatcher, UnknownNamesAreRefusedWithoutAnAnswer) {
  for (const char* name : {"open_pn", "Open_png", "open_png ", "get_version"}) {
    Answer answer;
    EXPECT_FALSE(invoke_handler(call(name), answer.handle(), context)) << name;
    EXPECT_EQ(*answer.count, 0) << name;
  }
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

TEST_F(Dispatcher, EveryCommandReachesItsTaskFromEitherWindow) {
  for (const char* window : {"main", "animation-preview"}) {
    for (size_t i = 0; i < kCommandCount; ++i) {
      const auto command = static_cast<Command>(i);
      if (command == Command::ReleasePixelSource) continue;
      const std::string name(command_name(command));
      Answer answer;
      ASSERT_TRUE(invoke_handler(call(name, valid_body(command), window), answer.handle(), context)) << name;
      const Reply reply = answer.wait();
      // A command still to come says so under its own name; the others answer from their task.
      if (reply.data.find("not available yet") != std::string::npos) {
        EXPECT_EQ(reply.data, name + " is not available yet") << name;
      }
    }
  }
}

TEST_F(Dispatcher, IllFormedArgumentsAreAnsweredByTheTask) {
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
    ASSERT_TRUE(invoke_handler(std::move(request), answer.handle(), context));
    const Reply reply = answer.wait();
    EXPECT_EQ(reply.kind, Reply::Kind::Failure);
    const std::string prefix = std::string("invalid args `") + c.key + "` for command `" + c.command + "`";
    EXPECT_EQ(reply.data.rfind(prefix, 0), 0u) << reply.data;
  }
  // A command without page arguments ignores stray keys.
  Answer answer;
  ASSERT_TRUE(invoke_handler(call("import_atlas", R"({"stray":1})"), answer.handle(), context));
  EXPECT_EQ(answer.wait().data, "import_atlas is not available yet");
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

TEST_F(Dispatcher, ReleasePixelSourceIsAnsweredInPlace) {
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
    ASSERT_TRUE(invoke_handler(std::move(request), [&](Reply r) { reply = std::move(r); }, context));
    ASSERT_TRUE(reply.has_value()) << c.label << ": answered before the dispatcher returns";
    EXPECT_EQ(reply->kind, c.kind) << c.label << ": " << reply->data;
    if (c.kind == Reply::Kind::Json) {
      EXPECT_EQ(reply->data, "null") << c.label;
    }
    EXPECT_EQ(held_id(*state), c.held_after) << c.label;
  }
}

TEST(CommandTask, ThrowingJobAnswersAFailureAndTheNextCallWorks) {
  BlockingPool pool(2);
  Answer first;
  run_command_task(pool, []() -> Reply { throw std::runtime_error("boom"); }, first.handle());
  const Reply failed = first.wait();
  EXPECT_EQ(failed.kind, Reply::Kind::Failure);
  EXPECT_EQ(failed.data.rfind("job ", 0), 0u) << failed.data;
  EXPECT_NE(failed.data.find(" panicked with message \"boom\""), std::string::npos) << failed.data;

  Answer unnamed;
  run_command_task(pool, []() -> Reply { throw 42; }, unnamed.handle());
  const std::string unnamed_text = unnamed.wait().data;
  EXPECT_EQ(unnamed_text.substr(unnamed_text.size() - 9), " panicked") << unnamed_text;

  Answer next;
  run_command_task(pool, [] { return Reply::json("true"); }, next.handle());
  EXPECT_EQ(next.wait().data, "true");
  EXPECT_EQ(*first.count, 1);
}

TEST(CommandTask, JobNumbersCountUpAndEveryCallAnswersOnce) {
  BlockingPool pool(3);
  std::vector<std::unique_ptr<Answer>> answers;
  for (int i = 0; i < 50; ++i) {
    answers.push_back(std::make_unique<Answer>());
    run_command_task(
        pool, [i]() -> Reply {
          if (i % 2) throw std::runtime_error("odd");
          return Reply::null();
        },
        answers.back()->handle());
  }
  std::vector<uint64_t> numbers;
  for (int i = 0; i < 50; ++i) {
    const Reply reply = answers[static_cast<size_t>(i)]->wait();
    if (i % 2) numbers.push_back(std::stoull(reply.data.substr(4)));
  }
  EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end()));
  EXPECT_EQ(std::adjacent_find(numbers.begin(), numbers.end()), numbers.end());
  EXPECT_LE(pool.thread_count(), 3u);
  for (const auto& a : answers) EXPECT_EQ(*a->count, 1);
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

TEST_F(Dispatcher, BrokenLocksGiveEachObjectsFixedText) {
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
                             context));
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(reply->kind, Reply::Kind::Failure);
  EXPECT_EQ(reply->data, "pixelSourceInvalid");
}

TEST(GuardedLock, OrdinaryFailuresAsValuesDoNotBreakIt) {
  Guarded<int> guarded("unavailable", 1);
  {
    auto held = guarded.lock();
    ASSERT_TRUE(held.ok());
    **held = 2;
  }
  try {
    throw std::runtime_error("thrown while not holding the lock");
  } catch (const std::exception&) {
    // A lock taken and dropped while an exception is being handled (not
    // unwinding through it) is not broken.
    auto held = guarded.lock();
    ASSERT_TRUE(held.ok());
  }
  EXPECT_FALSE(guarded.is_broken());
  EXPECT_EQ(**guarded.lock(), 2);
}

TEST(StartupPath, FirstArgumentWithAProjectExtension) {
  struct Case {
    std::vector<const char*> args;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {{"vintra"}, std::nullopt},
      {{"vintra", "art.vintra"}, "art.vintra"},
      {{"vintra", "/x/Art.VINTRA"}, "/x/Art.VINTRA"},
      {{"vintra", "relative/dir/a.Vintra", "b.vintra"}, "relative/dir/a.Vintra"},
      {{"vintra", "a.png", "b.vintra"}, std::nullopt},
      {{"vintra", ".vintra"}, std::nullopt},
      {{"vintra", "a.vintra.bak"}, std::nullopt},
      {{"vintra", "a.vintra/"}, std::nullopt},
      {{"vintra", "noextension"}, std::nullopt},
  };
  for (const Case& c : cases) {
    std::vector<char*> argv;
    for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
    const auto path = startup_path_from_args(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(path ? std::optional<std::string>(path->string()) : std::nullopt, c.expected)
        << (c.args.size() > 1 ? c.args[1] : "(none)");
  }
}

}  // namespace
}  // namespace vintra
