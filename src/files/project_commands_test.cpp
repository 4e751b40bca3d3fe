#include "files/project_commands.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "files/files_test_support.h"
#include "files/project_parser.h"
#include "lib/json_writer.h"

namespace vintra {
namespace {

using testing_support::hero_project;
using testing_support::read_file;
using testing_support::write_file;

class ProjectCommands : public ::testing::Test, protected testing_support::SaveScene {
 protected:
  std::unique_ptr<AppState> state = std::make_unique<AppState>(std::nullopt);
  CommandContext context{state.get(), HostServices{&dialogs, nullptr, nullptr, {}}};

  static Request json_call(std::string body) {
    Request request;
    request.window_label = "main";
    request.body = std::move(body);
    return request;
  }
  static Request raw_call(std::string body, std::vector<std::pair<std::string, std::string>> headers) {
    Request request = json_call(std::move(body));
    request.raw_body = true;
    request.headers = std::move(headers);
    return request;
  }
  Reply save_bytes(const std::string& id, const std::string& save_as, std::string body) {
    Request request = raw_call(std::move(body), {{"x-kadro-file-id", id}, {"x-kadro-save-as", save_as}});
    return run_save_project_bytes(request, context);
  }
  Reply open_bytes() {
    Request request = json_call("");
    return run_open_project_bytes(request, context);
  }
};

// The header of a framed answer and the bytes after it.
std::pair<std::string, std::string> unframe(const std::string& framed) {
  EXPECT_GE(framed.size(), 4u);
  uint32_t n = 0;
  for (int i = 3; i >= 0; --i) n = (n << 8) | static_cast<unsigned char>(framed[i]);
  return {framed.substr(4, n), framed.substr(4 + n)};
}

TEST_F(ProjectCommands, FramedResponseIsByteExact) {
  auto framed = frame_project_response({7, "hé llo.vintra"}, "{}");
  ASSERT_TRUE(framed);
  const std::string header = R"({"fileId":7,"fileName":"hé llo.vintra"})";
  ASSERT_EQ(header.size(), 40u);
  EXPECT_EQ(*framed, std::string("\x28\x00\x00\x00", 4) + header + "{}");

  auto too_long = frame_project_response({1, std::string(4'096, 'a')}, "{}");
  ASSERT_FALSE(too_long);
  EXPECT_EQ(too_long.error(), "Invalid project header");
}

TEST_F(ProjectCommands, OpenThenPlainSaveWritesInPlace) {
  const auto path = folder / "hé llo.vintra";
  write_file(path, project);
  dialogs.answers.push_back(path);
  const Reply opened = open_bytes();
  ASSERT_EQ(opened.kind, Reply::Kind::Bytes) << opened.data;
  auto [header, bytes] = unframe(opened.data);
  EXPECT_EQ(header, R"({"fileId":1,"fileName":"hé llo.vintra"})");
  EXPECT_EQ(bytes, project);
  ASSERT_EQ(dialogs.calls.size(), 1u);
  EXPECT_FALSE(dialogs.calls[0].save);
  ASSERT_EQ(dialogs.calls[0].filters.size(), 2u);
  EXPECT_EQ(dialogs.calls[0].filters[0].name, "vintra");
  EXPECT_EQ(dialogs.calls[0].filters[1].name, "All files");
  EXPECT_EQ(dialogs.calls[0].filters[1].extensions, std::vector<std::string>{"*"});

  const std::string edited = hero_project(4);
  const Reply saved = save_bytes("1", "false", edited);
  ASSERT_EQ(saved.kind, Reply::Kind::Json) << saved.data;
  EXPECT_EQ(saved.data, R"({"fileId":2,"fileName":"hé llo.vintra"})");
  EXPECT_EQ(dialogs.calls.size(), 1u);
  EXPECT_EQ(read_file(path), edited);

  // The JSON form: the id of the last save writes in place again.
  Request request = json_call(R"({"content":)" + json_string(project) + R"(,"fileId":2,"saveAs":null})");
  const Reply again = run_save_project(request, context);
  EXPECT_EQ(again.data, R"({"fileId":3,"fileName":"hé llo.vintra"})");
  EXPECT_EQ(read_file(path), project);

  // A byte appended outside: refused, file untouched.
  write_file(path, project + " ");
  const Reply refused = save_bytes("3", "false", edited);
  EXPECT_EQ(refused.kind, Reply::Kind::Failure);
  EXPECT_EQ(refused.data, "EXTERNAL_FILE_CHANGED");
  EXPECT_EQ(read_file(path), project + " ");
}

TEST_F(ProjectCommands, CancelledDialogsAnswerEmpty) {
  EXPECT_EQ(open_bytes().kind, Reply::Kind::Bytes);
  EXPECT_EQ(open_bytes().data, "");
  Request request = json_call("{}");
  const Reply json_open = run_open_project(request, context);
  EXPECT_EQ(json_open.kind, Reply::Kind::Json);
  EXPECT_EQ(json_open.data, "null");
  const Reply save = save_bytes("0", "false", project);
  EXPECT_EQ(save.kind, Reply::Kind::Json);
  EXPECT_EQ(save.data, "null");
}

TEST_F(ProjectCommands, OpenProjectAnswersTheTextInJson) {
  const auto path = folder / "a.vintra";
  write_file(path, project);
  dialogs.answers.push_back(path);
  Request request = json_call("{}");
  const Reply reply = run_open_project(request, context);
  ASSERT_EQ(reply.kind, Reply::Kind::Json) << reply.data;
  EXPECT_EQ(reply.data.rfind(R"({"content":"{\"format\":\"kadro\")", 0), 0u) << reply.data.substr(0, 60);
  EXPECT_NE(reply.data.find(R"(,"fileId":1,"fileName":"a.vintra"})"), std::string::npos);
}

TEST_F(ProjectCommands, OpenFailuresLeaveTheSessionAlone) {
  const auto path = folder / "bad.vintra";
  write_file(path, "\xff");
  dialogs.answers.push_back(path);
  const Reply reply = open_bytes();
  EXPECT_EQ(reply.kind, Reply::Kind::Failure);
  EXPECT_EQ(reply.data, "stream did not contain valid UTF-8");
  auto held = state->file_session.record.lock();
  EXPECT_EQ((*held)->last_file_id, 0u);
}

TEST_F(ProjectCommands, SaveHeadersAreCheckedInOrder) {
  struct Case {
    std::optional<std::string> id;
    std::optional<std::string> save_as;
    bool raw;
    size_t body_size;
    const char* expected;  // nullptr: passes the checks (the dialog is then cancelled)
  };
  const std::string max_plus_one = "18446744073709551616";
  const Case cases[] = {
      {"+7", "false", true, 0, nullptr},
      {"0", "true", true, 0, nullptr},
      {"18446744073709551615", "false", true, 0, nullptr},
      {"-7", "false", true, 0, "Invalid file token"},
      {"", "false", true, 0, "Invalid file token"},
      {" 7", "false", true, 0, "Invalid file token"},
      {"7 ", "false", true, 0, "Invalid file token"},
      {"+", "false", true, 0, "Invalid file token"},
      {"0x7", "false", true, 0, "Invalid file token"},
      {max_plus_one, "false", true, 0, "Invalid file token"},
      {std::nullopt, "false", true, 0, "Invalid file token"},
      {"7\x80", "false", true, 0, "Invalid file token"},
      {"7", "True", true, 0, "Invalid save mode"},
      {"7", "1", true, 0, "Invalid save mode"},
      {"7", "", true, 0, "Invalid save mode"},
      {"7", std::nullopt, true, 0, "Invalid save mode"},
      {"-7", "True", true, 0, "Invalid file token"},
      {"7", "false", false, 0, "Invalid project payload"},
      {"7", "false", true, kMaxProjectBytes + 1, "Invalid project payload"},
  };
  for (const Case& c : cases) {
    Request request = json_call(std::string(c.body_size, ' '));
    request.raw_body = c.raw;
    if (c.id) request.headers.emplace_back("x-kadro-file-id", *c.id);
    if (c.save_as) request.headers.emplace_back("x-kadro-save-as", *c.save_as);
    const Reply reply = run_save_project_bytes(request, context);
    const std::string label = c.id.value_or("(none)") + " / " + c.save_as.value_or("(none)");
    ASSERT_EQ(reply.kind, Reply::Kind::Failure) << label;
    if (c.expected) {
      EXPECT_EQ(reply.data, c.expected) << label;
    } else {
      // Past the request checks: an empty body fails as a project text.
      EXPECT_EQ(reply.data, "end of input while parsing a value at line 1 column 1") << label << ": " << reply.data;
    }
  }
  EXPECT_TRUE(dialogs.calls.empty());
  EXPECT_EQ(parse_file_token("+7"), 7u);
  EXPECT_EQ(parse_file_token("007"), 7u);
  EXPECT_EQ(parse_file_token("18446744073709551615"), UINT64_MAX);
}

TEST_F(ProjectCommands, PayloadLimitIsInclusive) {
  Request exact = raw_call(std::string(kMaxProjectBytes, ' '), {});
  auto taken = take_project_payload(exact);
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->size(), kMaxProjectBytes);
  Request empty = raw_call("", {});
  EXPECT_TRUE(take_project_payload(empty));
}

TEST_F(ProjectCommands, BodiesThatAreNotUtf8NameThePosition) {
  const Reply reply = save_bytes("0", "false", "{\"a\":\"\xC3\x28\"}");
  ASSERT_EQ(reply.kind, Reply::Kind::Failure);
  EXPECT_EQ(reply.data, "invalid UTF-8 sequence at byte 6");
}

class StartupProjectCommand : public ProjectCommands {
 protected:
  Reply open_startup(std::optional<std::filesystem::path> path) {
    state = std::make_unique<AppState>(std::move(path));
    context.state = state.get();
    Request request = json_call("");
    return run_open_startup_project_bytes(request, context);
  }
  Reply again() {
    Request request = json_call("");
    return run_open_startup_project_bytes(request, context);
  }
};

TEST_F(StartupProjectCommand, OpensTheLinkedProjectOnceAndSavesThroughTheLink) {
  std::filesystem::create_directory(folder / "sub");
  write_file(folder / "real.vintra", project);
  std::filesystem::create_symlink(folder / "real.vintra", folder / "sub" / "hero.VINTRA");
  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(folder.path());
  const Reply reply = open_startup("sub/hero.VINTRA");
  std::filesystem::current_path(cwd);
  ASSERT_EQ(reply.kind, Reply::Kind::Bytes) << reply.data;
  auto [header, bytes] = unframe(reply.data);
  // The canonical path is recorded: the link's target names the file.
  EXPECT_EQ(header, R"({"fileId":1,"fileName":"real.vintra"})");
  EXPECT_EQ(bytes, project);
  const Reply second = again();
  EXPECT_EQ(second.kind, Reply::Kind::Bytes);
  EXPECT_EQ(second.data, "");

  const std::string edited = hero_project(2, 2);
  const Reply saved = save_bytes("1", "false", edited);
  EXPECT_EQ(saved.data, R"({"fileId":2,"fileName":"real.vintra"})");
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "sub" / "hero.VINTRA"));
  EXPECT_EQ(read_file(folder / "real.vintra"), edited);
}

TEST_F(StartupProjectCommand, FailuresAndAbsence) {
  EXPECT_EQ(open_startup(std::nullopt).data, "");
  const Reply missing = open_startup(folder / "missing.vintra");
  EXPECT_EQ(missing.kind, Reply::Kind::Failure);
  EXPECT_NE(missing.data.find("No such file or directory"), std::string::npos) << missing.data;
  // Taken even though it failed.
  EXPECT_EQ(again().data, "");
}

}  // namespace
}  // namespace vintra
