// Any byte string is answered: an accepted project or a failure text, never
// both, never a crash, and the same answer whether the text is copied or read
// in place.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "files/project_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  vintra::ProjectParse copied = vintra::parse_project(text);
  if (copied.ok() == !copied.error.empty()) __builtin_trap();

  std::string owned(text);
  vintra::ProjectParse in_place = vintra::parse_project_in_place(owned);
  if (in_place.ok() != copied.ok() || in_place.error != copied.error || owned != text) __builtin_trap();
  const vintra::ProjectParse unmoved = vintra::parse_owned_project(owned);
  if (unmoved.ok() != copied.ok() || unmoved.error != copied.error) __builtin_trap();
  if (copied.ok() && (copied.project->name != in_place.project->name ||
                      copied.project->frame_count != in_place.project->frame_count)) {
    __builtin_trap();
  }
  return 0;
}
