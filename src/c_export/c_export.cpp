/*
 * Saves C source sent in a request body to a file the user picks. run_export_c checks the body's
 * size first, then takes the file name from an optional header, then validates the whole body, and
 * only then calls save_export with a single "C source" filter. The body must be valid UTF-8, start
 * with kCSourceStart, contain the stdint include line and hold no NUL byte.
 */
#include "c_export/c_export.h"

#include <vector>

#include "io/export_file.h"
#include "lib/utf8.h"
#include "lib/services.h"

namespace vintra {
namespace {

bool is_identifier_character(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

Result<void> validate_c_export(std::string_view body) {
  // The size is checked again here, so the limit still holds when validate_c_export is called on
  // its own.
  if (body.size() > kMaxCSourceBytes) return fail("cExportLimit");
  if (!is_valid_utf8(body) || !body.starts_with(kCSourceStart) ||
      body.find("#include <stdint.h>\n") == std::string_view::npos || body.find('\0') != std::string_view::npos) {
    return fail("cExportInvalid");
  }
  return {};
}

Result<std::string> c_export_identifier(const Request& request) {
  const auto header = request.header_text("x-kadro-export-name");
  // With no header the default identifier is used. A header that is empty, too long, or has any
  // character outside ASCII letters, digits and underscore is refused.
  if (!header) return std::string(kDefaultCIdentifier);
  if (header->empty() || header->size() > kMaxCIdentifierLength) return fail("cExportInvalid");
  for (char c : *header) {
    if (!is_identifier_character(c)) return fail("cExportInvalid");
  }
  return std::string(*header);
}

Reply run_export_c(Request& request, CommandContext& context) {
  // A request without a raw body gets the limit code too.
  if (!request.raw_body || request.body.size() > kMaxCSourceBytes) return Reply::failure("cExportLimit");
  auto identifier = c_export_identifier(request);
  if (!identifier) return Reply::failure(identifier.error());
  if (auto valid = validate_c_export(request.body); !valid) return Reply::failure(valid.error());
  static const std::vector<FileFilter> filters = {{"C source", {"c"}}};
  return save_export(context, request.window_label, filters, *identifier + ".c",
                     [&]() -> Result<std::string> { return std::move(request.body); });
}

void add_c_export_commands(CommandTable& table) { table.add(Command::ExportC, run_export_c); }

}  // namespace vintra
