#include "palette_files/palette_files.h"

#include <simdjson.h>

#include <vector>

#include "io/default_file_name.h"
#include "io/export_file.h"
#include "files/file_session.h"
#include "io/regular_file.h"
#include "lib/utf8.h"
#include "lib/args.h"
#include "lib/command_context.h"
#include "lib/json_writer.h"

namespace vintra {
namespace {

constexpr const char* kInvalid = "paletteFileInvalid";
constexpr const char* kLimit = "paletteFileLimit";

// The start every file of a text format has; JSON is checked as a document.
struct FormatHead {
  std::string_view format;
  std::string_view head;
};
constexpr FormatHead kHeads[] = {
    {"gpl", "GIMP Palette\n"},
    {"pal", "JASC-PAL\n0100\n"},
    {"txt", "; Paint.NET Palette File\n"},
};

// One complete JSON document, an object whose `format` is the text
// "kadro-palette" and whose `version` is the integer 1 (1.0 is not).
bool is_palette_json(std::string_view content) {
  simdjson::dom::parser parser;
  simdjson::padded_string padded(content);
  simdjson::dom::object object;
  if (parser.parse(padded).get_object().get(object) != simdjson::SUCCESS) return false;
  std::string_view format;
  if (object["format"].get_string().get(format) != simdjson::SUCCESS || format != "kadro-palette") return false;
  simdjson::dom::element version;
  if (object["version"].get(version) != simdjson::SUCCESS) return false;
  if (version.is_int64()) return version.get_int64().value_unsafe() == 1;
  if (version.is_uint64()) return version.get_uint64().value_unsafe() == 1;
  return false;
}

const std::vector<FileFilter>& open_filters() {
  static const std::vector<FileFilter> filters = {{"Palette", {"gpl", "json", "pal", "txt"}}};
  return filters;
}

}  // namespace

Result<std::string> read_palette_file(const std::filesystem::path& path) {
  auto text = read_regular_file(path, FileSizeLimit{kMaxPaletteFileBytes, kLimit});
  if (!text) return std::move(text).failure();
  if (!is_valid_utf8(*text)) return fail(kInvalid);
  return text;
}

Result<void> validate_palette_file(std::string_view format, std::string_view content) {
  if (content.size() > kMaxPaletteFileBytes) return fail(kLimit);
  if (format == "json") {
    if (!is_palette_json(content)) return fail(kInvalid);
    return {};
  }
  for (const FormatHead& entry : kHeads) {
    if (entry.format == format) {
      if (!content.starts_with(entry.head)) return fail(kInvalid);
      return {};
    }
  }
  return fail(kInvalid);
}

std::string palette_file_content_json(std::string_view name, std::string_view content) {
  JsonWriter writer;
  writer.reserve(content.size() + name.size() + 32);
  writer.begin_object().key("name").string(name).key("content").string(content).end_object();
  return writer.take();
}

Reply run_open_palette_file(Request& request, CommandContext& context) {
  auto chosen = context.services.dialogs->open_file(request.window_label, open_filters());
  if (!chosen) return Reply::null();
  auto text = read_palette_file(*chosen);
  if (!text) return Reply::failure(text.error());
  return Reply::json(palette_file_content_json(file_name_for_page(*chosen), *text));
}

Reply run_save_palette_file(Request& request, CommandContext& context) {
  ArgReader args(request, "save_palette_file");
  auto name = args.text("name");
  if (!name) return Reply::failure(name.error());
  auto format = args.text("format");
  if (!format) return Reply::failure(format.error());
  auto content = args.text("content");
  if (!content) return Reply::failure(content.error());

  // Checked before the dialog: a text that cannot be a palette file never asks the user anything.
  if (auto valid = validate_palette_file(*format, *content); !valid) return Reply::failure(valid.error());
  const std::vector<FileFilter> filters = {{"Palette", {*format}}};
  return save_export(context, request.window_label, filters, default_file_name(*name) + "." + *format,
                     [&]() -> Result<std::string> { return std::move(*content); });
}

void add_palette_file_commands(CommandTable& table) {
  table.add(Command::OpenPaletteFile, run_open_palette_file);
  table.add(Command::SavePaletteFile, run_save_palette_file);
}

}  // namespace vintra
