/*
 * Turns the editor's recovery commands into recovery-store operations. Each handler reads its
 * arguments, resolves the draft's path under the data folder, and hands the work to the store,
 * replying null on success or with the failure text. The two write forms check things in different
 * orders: the raw-body form checks the id, then the payload's UTF-8, then the project, while the
 * argument form validates the content before the id.
 */
#include "recovery/recovery_commands.h"

#include <filesystem>
#include <string>
#include <utility>

#include "files/project_commands.h"
#include "files/project_parser.h"
#include "lib/utf8.h"
#include "lib/args.h"
#include "lib/json_writer.h"
#include "recovery/recovery_store.h"

namespace vintra {
namespace {

// Maps a store result onto a reply: null on success, otherwise the error text.
Reply done(const Result<void>& result) { return result ? Reply::null() : Reply::failure(result.error()); }

// The draft path of `id`: the data folder is resolved first, then the id is
// checked; neither step touches the disk.
Result<std::filesystem::path> draft_path(const CommandContext& context, std::string_view id) {
  // A failure to resolve the data folder is passed on unchanged, before the id is looked at.
  auto folder = recovery_directory(context.services.app_data_dir);
  if (!folder) return std::move(folder).failure();
  return recovery_file_path(*folder, id);
}

// Validates the project text first and stores the name that validation yields with the draft, so a
// text that fails validation never reaches the store.
Result<void> validate_and_store(const std::filesystem::path& draft, std::string& text) {
  ProjectNameCheck check = validate_owned_project_text(text);
  if (!check.ok()) return fail(std::move(check.error));
  return store_recovery_draft(draft, text, std::move(*check.name));
}

}  // namespace

// Steps run in order (id header, path, payload, UTF-8, project, store), and the first failure
// becomes the reply.
Reply run_write_recovery_bytes(Request& request, CommandContext& context) {
  // An empty header is not refused here: the id rule refuses it a step later.
  const auto id = request.header_text("x-kadro-recovery-id");
  if (!id) return Reply::failure(kInvalidRecoveryIdentifier);
  auto draft = draft_path(context, *id);
  if (!draft) return Reply::failure(draft.error());
  auto payload = take_project_payload(request);
  if (!payload) return Reply::failure(payload.error());
  // The failure text is built from what the UTF-8 scan returns for the first invalid spot.
  if (auto invalid = first_invalid_utf8(*payload)) return Reply::failure(invalid_utf8_text(*invalid));
  return done(validate_and_store(*draft, *payload));
}

Reply run_write_recovery(Request& request, CommandContext& context) {
  ArgReader args(request, "write_recovery");
  auto id = args.text("id");
  if (!id) return Reply::failure(id.error());
  auto content = args.text("content");
  if (!content) return Reply::failure(content.error());
  // Here the content is judged before the id, unlike the raw-body form.
  ProjectNameCheck check = validate_owned_project_text(*content);
  if (!check.ok()) return Reply::failure(std::move(check.error));
  auto draft = draft_path(context, *id);
  if (!draft) return Reply::failure(draft.error());
  return done(store_recovery_draft(*draft, *content, std::move(*check.name)));
}

// Replies with the draft's whole text as a JSON string.
Reply run_read_recovery(Request& request, CommandContext& context) {
  ArgReader args(request, "read_recovery");
  auto id = args.text("id");
  if (!id) return Reply::failure(id.error());
  auto draft = draft_path(context, *id);
  if (!draft) return Reply::failure(draft.error());
  auto text = read_recovery_draft(*draft);
  if (!text) return Reply::failure(text.error());
  return Reply::json(json_string(*text));
}

Reply run_delete_recovery(Request& request, CommandContext& context) {
  ArgReader args(request, "delete_recovery");
  auto id = args.text("id");
  if (!id) return Reply::failure(id.error());
  auto draft = draft_path(context, *id);
  if (!draft) return Reply::failure(draft.error());
  return done(delete_recovery_draft(*draft));
}

// Takes no arguments and replies with the folder's listing as JSON.
Reply run_list_recoveries(Request&, CommandContext& context) {
  auto folder = recovery_directory(context.services.app_data_dir);
  if (!folder) return Reply::failure(folder.error());
  auto list = list_recovery_folder(*folder);
  if (!list) return Reply::failure(list.error());
  return Reply::json(recovery_list_json(*list));
}

// Binds each of the five recovery command ids to its handler.
void add_recovery_commands(CommandTable& table) {
  table.add(Command::DeleteRecovery, run_delete_recovery);
  table.add(Command::ListRecoveries, run_list_recoveries);
  table.add(Command::ReadRecovery, run_read_recovery);
  table.add(Command::WriteRecovery, run_write_recovery);
  table.add(Command::WriteRecoveryBytes, run_write_recovery_bytes);
}

}  // namespace vintra
