#include "files/project_commands.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "files/project_parser.h"
#include "files/startup_project.h"
#include "lib/utf8.h"
#include "app_state.h"
#include "lib/args.h"
#include "lib/json_writer.h"
#include "lib/services.h"
#include "lib/system_error.h"

namespace vintra {
namespace {

const std::vector<FileFilter>& project_open_filters() {
  static const std::vector<FileFilter> filters = {{"vintra", {"vintra"}}, {"All files", {"*"}}};
  return filters;
}

struct OpenedFile {
  FileSessionInfo info;
  std::string text;
};

// Reads a project file and makes it the current file.
Result<OpenedFile> open_and_record(FileSession& session, const std::filesystem::path& path) {
  auto read = read_project_file(path, 4 + kMaxProjectHeaderBytes);
  if (!read) return std::move(read).failure();
  auto info = record_file_session(session, path, read->text);
  if (!info) return std::move(info).failure();
  return OpenedFile{std::move(*info), std::move(read->text)};
}

Reply framed(Result<OpenedFile> opened) {
  if (!opened) return Reply::failure(opened.error());
  auto response = frame_project_response(opened->info, std::move(opened->text));
  if (!response) return Reply::failure(response.error());
  return Reply::bytes(std::move(*response));
}

Reply session_answer(Result<std::optional<FileSessionInfo>> saved) {
  if (!saved) return Reply::failure(saved.error());
  if (!*saved) return Reply::null();
  return Reply::json(file_session_info_json(**saved));
}

}  // namespace

Result<std::string> frame_project_response(const FileSessionInfo& info, std::string bytes) {
  const std::string header = file_session_info_json(info);
  if (header.size() > kMaxProjectHeaderBytes) return fail("Invalid project header");
  std::string prefix(4, '\0');
  const auto n = static_cast<uint32_t>(header.size());
  for (int i = 0; i < 4; ++i) prefix[i] = static_cast<char>((n >> (8 * i)) & 0xFF);
  prefix += header;
  // Within the capacity the reader left in front this moves the bytes in
  // place: no second buffer of the file's size.
  bytes.insert(0, prefix);
  return bytes;
}

Result<std::string> take_project_payload(Request& request) {
  if (!request.raw_body || request.body.size() > kMaxProjectBytes) return fail("Invalid project payload");
  return std::move(request.body);
}

std::optional<uint64_t> parse_file_token(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<uint64_t>(c - '0');
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

Reply run_open_project_bytes(Request& request, CommandContext& context) {
  auto path = context.services.dialogs->open_file(request.window_label, project_open_filters());
  if (!path) return Reply::bytes("");
  return framed(open_and_record(context.state->file_session, *path));
}

Reply run_open_project(Request& request, CommandContext& context) {
  auto path = context.services.dialogs->open_file(request.window_label, project_open_filters());
  if (!path) return Reply::null();
  auto opened = open_and_record(context.state->file_session, *path);
  if (!opened) return Reply::failure(opened.error());
  JsonWriter writer;
  writer.reserve(opened->text.size() + opened->text.size() / 8 + 64);
  writer.begin_object()
      .key("content")
      .string(opened->text)
      .key("fileId")
      .number(opened->info.file_id)
      .key("fileName")
      .string(opened->info.file_name)
      .end_object();
  return Reply::json(writer.take());
}

Reply run_open_startup_project_bytes(Request&, CommandContext& context) {
  std::optional<std::filesystem::path> path;
  {
    auto held = context.state->startup_project.path.lock();
    if (!held) return Reply::failure(held.error());
    // Taken whatever follows: only the first call after start-up finds it.
    path = std::exchange(**held, std::nullopt);
  }
  if (!path) return Reply::bytes("");
  std::error_code error;
  std::filesystem::path canonical = std::filesystem::canonical(*path, error);
  if (error) return Reply::failure(system_error_text(error.value()));
  return framed(open_and_record(context.state->file_session, canonical));
}

Reply run_save_project(Request& request, CommandContext& context) {
  ArgReader args(request, "save_project");
  auto content = args.text("content");
  if (!content) return Reply::failure(content.error());
  auto file_id = args.optional_u64("fileId");
  if (!file_id) return Reply::failure(file_id.error());
  auto save_as = args.optional_bool("saveAs");
  if (!save_as) return Reply::failure(save_as.error());
  return session_answer(save_project_to_session(context.state->file_session, *context.services.dialogs,
                                                request.window_label, std::move(*content), *file_id,
                                                save_as->value_or(false)));
}

Reply run_save_project_bytes(Request& request, CommandContext& context) {
  const auto token_text = request.header_text("x-kadro-file-id");
  const auto file_id = token_text ? parse_file_token(*token_text) : std::nullopt;
  if (!file_id) return Reply::failure("Invalid file token");
  const auto mode = request.header_text("x-kadro-save-as");
  if (!mode || (*mode != "true" && *mode != "false")) return Reply::failure("Invalid save mode");
  const bool save_as = *mode == "true";
  auto payload = take_project_payload(request);
  if (!payload) return Reply::failure(payload.error());
  if (auto invalid = first_invalid_utf8(*payload)) return Reply::failure(invalid_utf8_text(*invalid));
  return session_answer(save_project_to_session(context.state->file_session, *context.services.dialogs,
                                                request.window_label, std::move(*payload), *file_id, save_as));
}

void add_project_commands(CommandTable& table) {
  table.add(Command::OpenProject, run_open_project);
  table.add(Command::OpenProjectBytes, run_open_project_bytes);
  table.add(Command::OpenStartupProjectBytes, run_open_startup_project_bytes);
  table.add(Command::SaveProject, run_save_project);
  table.add(Command::SaveProjectBytes, run_save_project_bytes);
}

}  // namespace vintra
