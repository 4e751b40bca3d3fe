// Whatever text the page asks to save: the checks answer one of their two
// keys or accept, and accept only a text that starts as its format says.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "palette_files/palette_files.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

constexpr std::string_view kFormats[] = {"gpl", "json", "pal", "txt", "aco"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view format = kFormats[data[0] % std::size(kFormats)];
  const std::string_view content(reinterpret_cast<const char*>(data + 1), size - 1);
  auto result = vintra::validate_palette_file(format, content);
  if (!result) {
    check(result.error() == "paletteFileInvalid" || result.error() == "paletteFileLimit");
    return 0;
  }
  check(content.size() <= vintra::kMaxPaletteFileBytes && format != "aco");
  if (format == "gpl") check(content.starts_with("GIMP Palette\n"));
  if (format == "json") check(content.find("kadro-palette") != std::string_view::npos);
  return 0;
}
