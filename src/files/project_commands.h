// The commands that open and save project files, and the byte form an opened
// project travels to the page in.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "files/file_session.h"
#include "lib/channel.h"
#include "lib/command_table.h"
#include "lib/result.h"

namespace vintra {

// Longest header of a framed project response.
inline constexpr size_t kMaxProjectHeaderBytes = 4'096;

// Four bytes of header length (little-endian), the header (the file's
// session record as compact JSON), then the project bytes unchanged.
Result<std::string> frame_project_response(const FileSessionInfo& info, std::string bytes);

// The raw request body, when it is one and holds at most 64 MiB.
Result<std::string> take_project_payload(Request& request);

// The `x-kadro-file-id` header: an optional "+" and decimal digits that fit
// in 64 bits.
std::optional<uint64_t> parse_file_token(std::string_view text);

Reply run_open_project(Request& request, CommandContext& context);
Reply run_open_project_bytes(Request& request, CommandContext& context);
Reply run_open_startup_project_bytes(Request& request, CommandContext& context);
Reply run_save_project(Request& request, CommandContext& context);
Reply run_save_project_bytes(Request& request, CommandContext& context);

// Adds the five commands above to the program's table.
void add_project_commands(CommandTable& table);

}  // namespace vintra
