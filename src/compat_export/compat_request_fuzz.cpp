// What an export_compatible request brings from the page: the header texts
// (prefix, indices, numbers) and the project body. Whatever arrives, the
// readers answer a value or their fixed failure; a document they accept is
// consistent with its own sizes; small accepted documents are also written,
// and the archive's entries stay inside the limits.
//
// Input: the first line is a header value tried with each header reader, the
// rest the body.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "compat_export/compat_document.h"
#include "compat_export/compat_export.h"
#include "compat_export/frame_zip.h"
#include "compat_export/piskel_format.h"
#include "lib/utf8.h"

namespace {

using namespace vintra::compat_export;

void check(bool condition) {
  if (!condition) std::abort();
}

void check_headers(std::string_view value) {
  if (auto prefix = decode_export_prefix(value)) {
    check(vintra::is_valid_utf8(*prefix) && prefix->size() <= 4 * kMaxPrefixCharacters);
    const std::string part = file_name_part(*prefix, kPrefixPartBytes);
    check(!part.empty() && part.size() <= kPrefixPartBytes && vintra::is_valid_utf8(part));
  } else {
    check(prefix.error() == "compatExportInvalid");
  }
  if (auto indices = parse_export_indices(value)) {
    check(!indices->empty() && value.size() <= kMaxIndicesHeaderBytes);
  } else {
    check(indices.error() == "compatExportInvalid");
  }
  (void)parse_decimal_number(value);
  (void)parse_unsigned32(value);
}

void check_document(const Document& document) {
  const size_t cel = size_t{document.width} * document.height;
  check(!document.layers.empty() && !document.frames.empty());
  for (const Frame& frame : document.frames) {
    check(frame.cels.size() == document.layers.size());
    for (const auto& values : frame.cels) check(values.size() == cel);
  }
  if (cel * document.layers.size() * document.frames.size() > 4096) return;
  const auto names = zip_layer_names(document.layers, true);
  check(names.size() == document.layers.size());
  std::vector<uint64_t> indices;
  for (size_t f = 0; f < document.frames.size(); ++f) indices.push_back(f);
  if (validate_frame_zip(document, indices, 2, true)) {
    auto archive = write_frame_zip(document, indices, 2, true, true, "f");
    check(archive.ok());
  }
  auto piskel = vintra::piskel::write_piskel_file(document, 12);
  check(piskel.ok() && vintra::is_valid_utf8(*piskel));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const size_t line = bytes.find('\n');
  check_headers(bytes.substr(0, line));
  const std::string body(line == std::string_view::npos ? std::string_view() : bytes.substr(line + 1));
  if (auto document = parse_compat_document(body)) {
    check_document(*document);
  } else {
    check(document.error() == "compatExportInvalid" || document.error() == "compatExportLimit");
  }
  return 0;
}
