// Any byte string, read as an exchange project, is answered with a project
// the project reader accepts or with a failure text, never a crash. The same
// bytes read as one layer's text: what the reader accepts, written again,
// reads back the same.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "animation_import/exchange_import.h"
#include "compat_export/piskel_format.h"
#include "files/project_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto result = vintra::import_exchange_project(bytes);
  if (result) {
    if (!vintra::parse_project(result->content).ok()) __builtin_trap();
  } else if (result.error().empty()) {
    __builtin_trap();
  }

  auto layer = vintra::piskel::read_piskel_layer(bytes);
  if (layer && std::isfinite(layer->opacity)) {
    const std::string written = vintra::piskel::write_piskel_layer(*layer);
    auto again = vintra::piskel::read_piskel_layer(written);
    if (!again || vintra::piskel::write_piskel_layer(*again) != written) __builtin_trap();
  }
  return 0;
}
