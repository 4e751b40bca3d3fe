#include "recovery/recovery_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "files/project_parser.h"
#include "files/project_text_samples.h"
#include "lib/utf8.h"
#include "lib/json_writer.h"
#include "recovery/recovery_test_support.h"

namespace vintra {
namespace {

using recovery_testing::draft_id;
using recovery_testing::Scratch;

std::string walk_cycle() {
  SampleProject project;
  project.name = "walk cycle";
  return write_sample_project(project);
}

const std::string kProject = walk_cycle();

Request raw(std::string body, std::vector<std::pair<std::string, std::string>> headers) {
  Request request;
  request.command = "write_recovery_bytes";
  request.window_label = "main";
  request.raw_body = true;
  request.body = std::move(body);
  request.headers = std::move(headers);
  return request;
}

Request named(std::string command, std::string json) {
  Request request;
  request.command = std::move(command);
  request.window_label = "main";
  request.body = std::move(json);
  return request;
}

std::string id_args(const std::string& id) { return "{\"id\":" + json_string(id) + "}"; }

std::string slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every path under `root`, to show that a refused call touched nothing.
std::vector<std::string> tree(const std::filesystem::path& root) {
  std::vector<std::string> paths;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) paths.push_back(entry.path());
  std::sort(paths.begin(), paths.end());
  return paths;
}

class RecoveryCommands : public ::testing::Test {
 protected:
  Scratch scratch;
  std::filesystem::path data = scratch.path() / "data";
  CommandContext context{nullptr, HostServices{nullptr, nullptr, nullptr, data}};
  std::filesystem::path draft(const std::string& id) const { return data / "recovery" / (id + ".kadro"); }

  void expect_failure(Reply reply, const std::string& text, const char* what) {
    EXPECT_EQ(reply.kind, Reply::Kind::Failure) << what;
    EXPECT_EQ(reply.data, text) << what;
  }
};

TEST_F(RecoveryCommands, RawWriteChecksHeaderIdAndBodyInOrder) {
  const std::string id = draft_id(1);
  const std::string invalid_utf8 = kProject.substr(0, 20) + "\xff" + kProject.substr(20);
  std::string huge(kMaxProjectBytes + 1, ' ');
  struct Case {
    const char* what;
    Request request;
    std::string error;
  } cases[] = {
      {"no header", raw(kProject, {}), "Invalid recovery identifier"},
      {"header with a byte past ASCII", raw(kProject, {{"x-kadro-recovery-id", id.substr(0, 35) + "\xc3"}}),
       "Invalid recovery identifier"},
      {"empty header", raw(kProject, {{"x-kadro-recovery-id", ""}}), "Invalid recovery identifier"},
      {"malformed id before a bad body", raw("", {{"x-kadro-recovery-id", "../" + id.substr(3)}}),
       "Invalid recovery identifier"},
      {"json body", named("write_recovery_bytes", kProject), "Invalid project payload"},
      {"body past 64 MiB", raw(huge, {{"x-kadro-recovery-id", id}}), "Invalid project payload"},
      {"body not UTF-8", raw(invalid_utf8, {{"x-kadro-recovery-id", id}}), invalid_utf8_text(20)},
      {"body not a project", raw("{\"format\":\"kadro\"}", {{"x-kadro-recovery-id", id}}),
       parse_project("{\"format\":\"kadro\"}").error},
  };
  cases[4].request.headers = {{"x-kadro-recovery-id", id}};
  for (Case& c : cases) expect_failure(run_write_recovery_bytes(c.request, context), c.error, c.what);
  EXPECT_FALSE(std::filesystem::exists(data)) << "a refused write creates nothing";

  Request good = raw(kProject, {{"x-kadro-recovery-id", id}});
  const Reply reply = run_write_recovery_bytes(good, context);
  EXPECT_EQ(reply.kind, Reply::Kind::Json) << reply.data;
  EXPECT_EQ(reply.data, "null");
  EXPECT_EQ(slurp(draft(id)), kProject);
}

TEST_F(RecoveryCommands, InvalidDraftLeavesThePreviousOneAsItWas) {
  const std::string id = draft_id(2);
  Request first = raw(kProject, {{"x-kadro-recovery-id", id}});
  ASSERT_EQ(run_write_recovery_bytes(first, context).data, "null");
  Request broken = raw(kProject.substr(0, kProject.size() - 1), {{"x-kadro-recovery-id", id}});
  EXPECT_EQ(run_write_recovery_bytes(broken, context).kind, Reply::Kind::Failure);
  Request named_broken = named("write_recovery", "{\"id\":\"" + id + "\",\"content\":\"{}\"}");
  EXPECT_EQ(run_write_recovery(named_broken, context).kind, Reply::Kind::Failure);
  EXPECT_EQ(slurp(draft(id)), kProject);
}

TEST_F(RecoveryCommands, NamedWriteJudgesTheContentBeforeTheId) {
  const std::string content = json_string(kProject);
  struct Case {
    const char* what;
    std::string args;
    std::string error;
  } cases[] = {
      {"bad id and bad content: the content's message", R"({"id":"x","content":"{}"})", parse_project("{}").error},
      {"bad id and good content", R"({"id":"x","content":)" + content + "}", "Invalid recovery identifier"},
      {"id with a slash", R"({"id":"0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b/c4d","content":)" + content + "}",
       "Invalid recovery identifier"},
  };
  for (Case& c : cases) {
    Request request = named("write_recovery", c.args);
    expect_failure(run_write_recovery(request, context), c.error, c.what);
  }
  EXPECT_FALSE(std::filesystem::exists(data));
  Request good = named("write_recovery", "{\"id\":\"" + draft_id(3) + "\",\"content\":" + content + "}");
  EXPECT_EQ(run_write_recovery(good, context).data, "null");
  EXPECT_EQ(slurp(draft(draft_id(3))), kProject);
}

TEST_F(RecoveryCommands, WriteListReadDeleteRoundTrip) {
  const std::string id = draft_id(4);
  Request write = raw(kProject, {{"x-kadro-recovery-id", id}});
  ASSERT_EQ(run_write_recovery_bytes(write, context).data, "null");

  Request list = named("list_recoveries", "");
  const Reply listed = run_list_recoveries(list, context);
  ASSERT_EQ(listed.kind, Reply::Kind::Json) << listed.data;
  EXPECT_EQ(listed.data.rfind("{\"records\":[{\"id\":\"" + id + "\",\"name\":\"walk cycle\",\"updatedAt\":", 0), 0u)
      << listed.data;
  EXPECT_NE(listed.data.find("}],\"unreadable\":0,\"truncated\":false}"), std::string::npos) << listed.data;

  Request read = named("read_recovery", id_args(id));
  const Reply text = run_read_recovery(read, context);
  EXPECT_EQ(text.kind, Reply::Kind::Json);
  EXPECT_EQ(text.data, json_string(kProject));

  for (int round = 0; round < 2; ++round) {
    Request remove = named("delete_recovery", id_args(id));
    EXPECT_EQ(run_delete_recovery(remove, context).data, "null") << "round " << round;
  }
  Request gone = named("read_recovery", id_args(id));
  expect_failure(run_read_recovery(gone, context), "No such file or directory (os error 2)", "read after delete");
  Request empty = named("list_recoveries", "");
  EXPECT_EQ(run_list_recoveries(empty, context).data, R"({"records":[],"unreadable":0,"truncated":false})");
}

TEST_F(RecoveryCommands, HostileIdsAreRefusedBeforeAnyFileIsTouched) {
  // A file that a naive join of the id would reach.
  std::filesystem::create_directories(data / "recovery");
  std::ofstream(scratch.path() / "victim.kadro") << kProject;
  const auto before = tree(scratch.path());
  const std::string ids[] = {
      "../../victim",
      "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4",      // 35
      "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d0",    // 37
      "../../victim-0000-4000-8000-0000000000",   // the length of an id
      "0a1b2c3d-4e5f-4a6b-8c7d-/..//../victim",
      "",
  };
  for (const std::string& id : ids) {
    Request read = named("read_recovery", id_args(id));
    expect_failure(run_read_recovery(read, context), "Invalid recovery identifier", id.c_str());
    Request remove = named("delete_recovery", id_args(id));
    expect_failure(run_delete_recovery(remove, context), "Invalid recovery identifier", id.c_str());
    Request write = raw(kProject, {{"x-kadro-recovery-id", id}});
    expect_failure(run_write_recovery_bytes(write, context), "Invalid recovery identifier", id.c_str());
    Request named_write = named("write_recovery", "{\"id\":" + json_string(id) + ",\"content\":" + json_string(kProject) + "}");
    expect_failure(run_write_recovery(named_write, context), "Invalid recovery identifier", id.c_str());
  }
  EXPECT_EQ(tree(scratch.path()), before);
  EXPECT_EQ(slurp(scratch.path() / "victim.kadro"), kProject);
}

TEST_F(RecoveryCommands, UnknownDataFolderFailsEveryCommandWithTheHostText) {
  CommandContext unknown{nullptr, HostServices{}};
  const std::string id = draft_id(5);
  Request write = raw(kProject, {{"x-kadro-recovery-id", id}});
  Request named_write = named("write_recovery", "{\"id\":\"" + id + "\",\"content\":" + json_string(kProject) + "}");
  Request read = named("read_recovery", id_args(id));
  Request remove = named("delete_recovery", id_args(id));
  Request list = named("list_recoveries", "");
  for (Reply reply : {run_write_recovery_bytes(write, unknown), run_write_recovery(named_write, unknown),
                      run_read_recovery(read, unknown), run_delete_recovery(remove, unknown),
                      run_list_recoveries(list, unknown)}) {
    expect_failure(reply, "unknown path", "unknown data folder");
  }
}

TEST_F(RecoveryCommands, MissingOrMistypedArgumentsAreTheHostsArgumentError) {
  struct Case {
    const char* command;
    std::string args;
    Reply (*run)(Request&, CommandContext&);
  } cases[] = {
      {"read_recovery", "{}", run_read_recovery},
      {"delete_recovery", R"({"id":7})", run_delete_recovery},
      {"write_recovery", R"({"id":"x"})", run_write_recovery},
  };
  for (Case& c : cases) {
    Request request = named(c.command, c.args);
    const Reply reply = c.run(request, context);
    EXPECT_EQ(reply.kind, Reply::Kind::Failure) << c.command;
    EXPECT_NE(reply.data.find(c.command), std::string::npos) << reply.data;
  }
}

}  // namespace
}  // namespace vintra
