#include "lib/dispatcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "lib/blocking_pool.h"
#include "lib/command_names.h"
#include "lib/dispatch_test_support.h"
#include "lib/guarded.h"

namespace vintra {
namespace {

using testing_support::Answer;
using testing_support::call;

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

// A table of three commands: one answered in place, one task that reads its
// request and one task that does not.
Reply echo_body(Request& request, CommandContext&) { return Reply::json(request.body); }
Reply echo_window(Request& request, CommandContext&) { return Reply::json(request.window_label); }

class Dispatcher : public ::testing::Test {
 protected:
  Dispatcher() {
    table.add(Command::ExportC, echo_body);
    table.add(Command::OpenPng, echo_body);
    table.add(Command::ReleasePixelSource, echo_body);
  }
  CommandTable table;
  CommandContext context{nullptr, HostServices{}};
};

TEST_F(Dispatcher, UnknownAndMissingNamesAreRefusedWithoutAnAnswer) {
  for (const char* name : {"open_pn", "Open_png", "open_png ", "get_version", "export_png"}) {
    Answer answer;
    EXPECT_FALSE(invoke_handler(call(name), answer.handle(), table, context)) << name;
    EXPECT_EQ(*answer.count, 0) << name;
  }
}

TEST_F(Dispatcher, TasksGetTheRequestTheirCommandReads) {
  Answer reads;
  ASSERT_TRUE(invoke_handler(call("export_c", "body"), reads.handle(), table, context));
  EXPECT_EQ(reads.wait().data, "body");
  // open_png declares no input: its task never sees the body.
  Answer ignores;
  ASSERT_TRUE(invoke_handler(call("open_png", "body"), ignores.handle(), table, context));
  EXPECT_EQ(ignores.wait().data, "");
}

TEST_F(Dispatcher, InPlaceCommandsAnswerBeforeTheDispatcherReturns) {
  std::optional<Reply> reply;
  ASSERT_TRUE(invoke_handler(call("release_pixel_source", "7"), [&](Reply r) { reply = std::move(r); }, table,
                             context));
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(reply->data, "7");
}

TEST_F(Dispatcher, ExtraCommandsAreMatchedByTheirWholeNameInPlace) {
  table.add_extra("test_window", echo_window);
  std::optional<Reply> reply;
  ASSERT_TRUE(invoke_handler(call("test_window", "", "animation-preview"), [&](Reply r) { reply = std::move(r); },
                             table, context));
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(reply->data, "animation-preview");
  Answer cut;
  EXPECT_FALSE(invoke_handler(call("test_windo"), cut.handle(), table, context));
}

TEST(CommandTable, EachCommandIsAddedOnceAndTheRestAreMissing) {
  CommandTable table;
  table.add(Command::ExportPng, echo_body);
  EXPECT_THROW(table.add(Command::ExportPng, echo_body), std::logic_error);
  // An extra command may not shadow one of the commands, nor another extra.
  EXPECT_THROW(table.add_extra("export_png", echo_body), std::logic_error);
  EXPECT_THROW(table.add_extra("open_png", echo_body), std::logic_error);
  table.add_extra("test_echo", echo_body);
  EXPECT_THROW(table.add_extra("test_echo", echo_body), std::logic_error);
  const std::vector<Command> missing = table.missing();
  EXPECT_EQ(missing.size(), kCommandCount - 1);
  EXPECT_EQ(std::count(missing.begin(), missing.end(), Command::ExportPng), 0);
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

}  // namespace
}  // namespace vintra
