// `export_c`: the C source the page wrote, checked for its shape and written
// unchanged where the user chooses.
#pragma once

#include <string>
#include <string_view>

#include "lib/channel.h"
#include "lib/command_table.h"
#include "lib/result.h"

namespace vintra {

inline constexpr size_t kMaxCSourceBytes = 67'108'864;
inline constexpr std::string_view kCSourceStart = "/* Kadro C export:";
inline constexpr std::string_view kDefaultCIdentifier = "kadro_sprite";
inline constexpr size_t kMaxCIdentifierLength = 64;

// "cExportLimit" above 64 MiB; "cExportInvalid" for text that is not UTF-8,
// does not start as the export does, lacks "#include <stdint.h>" and a line
// feed, or holds a zero byte.
Result<void> validate_c_export(std::string_view body);

// The identifier from the x-kadro-export-name header: "kadro_sprite" when it
// is absent or not visible ASCII; else 1 to 64 ASCII letters, digits and "_",
// or "cExportInvalid".
Result<std::string> c_export_identifier(const Request& request);

Reply run_export_c(Request& request, CommandContext& context);

void add_c_export_commands(CommandTable& table);

}  // namespace vintra
