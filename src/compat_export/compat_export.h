// `export_compatible`: an exchange project ("piskel") or a ZIP of frame PNGs
// ("zip") of the document the page sends as a raw project text, with the
// export's options in x-kadro-export-* headers. Every check of the request
// comes before the save dialog.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/channel.h"
#include "lib/command_table.h"
#include "lib/result.h"
#include "lib/services.h"

namespace vintra::compat_export {

inline constexpr size_t kMaxPrefixHeaderBytes = 960;
inline constexpr size_t kMaxIndicesHeaderBytes = 2048;
inline constexpr double kMinFps = 0.1;
inline constexpr double kMaxFps = 100.0;

// A header's text, or "" when it is absent or holds a byte that is neither
// visible ASCII nor a tab.
std::string_view header_str(const Request& request, std::string_view name);

// A decimal number: optional sign, digits with an optional fraction, an
// optional exponent, or the words inf, infinity and nan in any case. Values
// beyond the double range read as infinity or zero.
std::optional<double> parse_decimal_number(std::string_view text);

// A decimal unsigned 32-bit integer, an optional leading "+".
std::optional<uint32_t> parse_unsigned32(std::string_view text);

// The prefix as the page percent-encodes it: at most 960 bytes, each "%"
// followed by two hexadecimal digits, decoding to UTF-8 of at most 80
// characters. Fails with "compatExportInvalid".
Result<std::string> decode_export_prefix(std::string_view raw);

// Comma-separated decimal indices (each an optional "+" and digits), at most
// 2,048 bytes, no empty item. Fails with "compatExportInvalid".
Result<std::vector<uint64_t>> parse_export_indices(std::string_view text);

struct CompatRequest {
  std::string format;  // "piskel" or "zip"
  double fps = 0;
  uint32_t scale = 0;
  bool split = false;
  bool use_names = false;
  std::string prefix;
  std::vector<uint64_t> indices;
};

// The headers in the order the command reads them; the first that is
// missing or malformed answers "compatExportInvalid".
Result<CompatRequest> read_compat_headers(const Request& request);

// The blocking work: the document, the format's checks, the dialog, the file.
Reply export_compatible_job(std::string body, const CompatRequest& options, const std::string& window_label,
                            CommandContext& context);

Reply run_export_compatible(Request& request, CommandContext& context);

void add_compat_export_commands(CommandTable& table);

}  // namespace vintra::compat_export
