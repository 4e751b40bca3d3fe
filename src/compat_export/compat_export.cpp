#include "compat_export/compat_export.h"

#include <glib.h>

#include <charconv>
#include <cmath>
#include <limits>

#include "compat_export/compat_document.h"
#include "compat_export/frame_zip.h"
#include "compat_export/piskel_format.h"
#include "io/default_file_name.h"
#include "io/export_file.h"
#include "lib/utf8.h"

namespace vintra::compat_export {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool equals_ignoring_case(std::string_view text, std::string_view word) {
  if (text.size() != word.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if ((text[i] | 0x20) != word[i]) return false;
  }
  return true;
}

std::optional<bool> parse_flag(std::string_view text) {
  if (text == "true") return true;
  if (text == "false") return false;
  return std::nullopt;
}

Failure invalid() { return fail("compatExportInvalid"); }

// Characters of valid UTF-8: every byte but the continuation bytes. (GLib's
// counter would stop at a zero byte, which "%00" decodes to.)
size_t utf8_characters(std::string_view text) {
  size_t characters = 0;
  for (char c : text) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return characters;
}

}  // namespace

std::string_view header_str(const Request& request, std::string_view name) {
  return request.header_text(name).value_or(std::string_view());
}

std::optional<double> parse_decimal_number(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  const double sign = negative ? -1.0 : 1.0;
  if (equals_ignoring_case(text, "inf") || equals_ignoring_case(text, "infinity")) {
    return sign * std::numeric_limits<double>::infinity();
  }
  if (equals_ignoring_case(text, "nan")) return std::numeric_limits<double>::quiet_NaN();

  // digits [. digits] [e [sign] digits], with a digit before or after the point.
  size_t i = 0, mantissa_digits = 0;
  while (i < text.size() && is_digit(text[i])) ++i, ++mantissa_digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && is_digit(text[i])) ++i, ++mantissa_digits;
  }
  if (mantissa_digits == 0) return std::nullopt;
  bool exponent_negative = false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) exponent_negative = text[i++] == '-';
    const size_t start = i;
    while (i < text.size() && is_digit(text[i])) ++i;
    if (i == start) return std::nullopt;
  }
  if (i != text.size()) return std::nullopt;

  double value = 0;
  const auto parsed = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  if (parsed.ec == std::errc::result_out_of_range) {
    value = exponent_negative ? 0.0 : std::numeric_limits<double>::infinity();
  } else if (parsed.ec != std::errc() || parsed.ptr != text.data() + text.size()) {
    return std::nullopt;
  }
  return sign * value;
}

std::optional<uint32_t> parse_unsigned32(std::string_view text) {
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  for (char c : text) {
    if (!is_digit(c)) return std::nullopt;
  }
  uint32_t value = 0;
  const auto parsed = std::from_chars(text.data(), text.data() + text.size(), value);
  if (parsed.ec != std::errc() || parsed.ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

Result<std::string> decode_export_prefix(std::string_view raw) {
  if (raw.size() > kMaxPrefixHeaderBytes) return invalid();
  std::string decoded;
  decoded.reserve(raw.size());
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '%') {
      decoded += raw[i];
      continue;
    }
    if (i + 2 >= raw.size()) return invalid();
    const int high = g_ascii_xdigit_value(raw[i + 1]), low = g_ascii_xdigit_value(raw[i + 2]);
    if (high < 0 || low < 0) return invalid();
    decoded += static_cast<char>(high * 16 + low);
    i += 2;
  }
  if (!is_valid_utf8(decoded) || utf8_characters(decoded) > kMaxPrefixCharacters) return invalid();
  return decoded;
}

Result<std::vector<uint64_t>> parse_export_indices(std::string_view text) {
  if (text.size() > kMaxIndicesHeaderBytes) return invalid();
  std::vector<uint64_t> indices;
  size_t start = 0;
  for (;;) {
    const size_t comma = text.find(',', start);
    std::string_view item = text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    if (!item.empty() && item[0] == '+') item.remove_prefix(1);
    if (item.empty()) return invalid();
    for (char c : item) {
      if (!is_digit(c)) return invalid();
    }
    uint64_t value = 0;
    const auto parsed = std::from_chars(item.data(), item.data() + item.size(), value);
    if (parsed.ec != std::errc()) return invalid();
    indices.push_back(value);
    if (comma == std::string_view::npos) return indices;
    start = comma + 1;
  }
}

Result<CompatRequest> read_compat_headers(const Request& request) {
  CompatRequest options;
  const auto format = request.header_text("x-kadro-export-format");
  if (!format || (*format != "piskel" && *format != "zip")) return invalid();
  options.format = std::string(*format);

  const auto fps = parse_decimal_number(header_str(request, "x-kadro-export-fps"));
  if (!fps) return invalid();
  options.fps = *fps;

  const auto scale_text = request.header_text("x-kadro-export-scale");
  const auto scale = scale_text ? parse_unsigned32(*scale_text) : std::nullopt;
  if (!scale) return invalid();
  options.scale = *scale;

  const auto split = parse_flag(header_str(request, "x-kadro-export-split"));
  if (!split) return invalid();
  options.split = *split;
  const auto names = parse_flag(header_str(request, "x-kadro-export-names"));
  if (!names) return invalid();
  options.use_names = *names;

  auto prefix = decode_export_prefix(header_str(request, "x-kadro-export-prefix"));
  if (!prefix) return std::move(prefix).failure();
  options.prefix = std::move(*prefix);

  auto indices = parse_export_indices(header_str(request, "x-kadro-export-indices"));
  if (!indices) return std::move(indices).failure();
  options.indices = std::move(*indices);
  return options;
}

Reply export_compatible_job(std::string body, const CompatRequest& options, const std::string& window_label,
                            CommandContext& context) {
  auto document = parse_compat_document(std::move(body));
  if (!document) return Reply::failure(document.error());
  const bool piskel = options.format == "piskel";
  if (piskel) {
    const bool fps_ok = std::isfinite(options.fps) && options.fps >= kMinFps && options.fps <= kMaxFps;
    bool all_normal = true;
    for (const Layer& layer : document->layers) all_normal = all_normal && blends_normally(layer);
    if (!fps_ok || !all_normal) return Reply::failure("compatExportInvalid");
  } else if (auto valid = validate_frame_zip(*document, options.indices, options.scale, options.split); !valid) {
    return Reply::failure(valid.error());
  }

  static const std::vector<FileFilter> piskel_filters = {{"vintra compatibility project", {"piskel"}}};
  static const std::vector<FileFilter> zip_filters = {{"Individual PNG frames", {"zip"}}};
  const std::string stem = default_file_name(document->name);
  const std::string proposed = piskel ? stem + ".piskel" : stem + "-frames.zip";
  return save_export(context, window_label, piskel ? piskel_filters : zip_filters, proposed, [&] {
    return piskel ? piskel::write_piskel_file(*document, options.fps)
                  : write_frame_zip(*document, options.indices, options.scale, options.split, options.use_names,
                                    options.prefix);
  });
}

Reply run_export_compatible(Request& request, CommandContext& context) {
  if (!request.raw_body || request.body.size() > kMaxBodyBytes) return Reply::failure("compatExportLimit");
  auto options = read_compat_headers(request);
  if (!options) return Reply::failure(options.error());
  return export_compatible_job(std::move(request.body), *options, request.window_label, context);
}

void add_compat_export_commands(CommandTable& table) { table.add(Command::ExportCompatible, run_export_compatible); }

}  // namespace vintra::compat_export
