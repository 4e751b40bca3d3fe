// Any byte string is answered: pixels within the import limits or a failure
// text, never both, never a crash; and the answer does not depend on how the
// source hands out its bytes.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <span>

#include "image_import/png_decode.h"

namespace {

// Gives at most a few bytes per read, so libpng's reads straddle every boundary.
class TricklingSource final : public vintra::PngByteSource {
 public:
  explicit TricklingSource(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  long read(uint8_t* into, size_t size) override {
    const size_t n = std::min({size, bytes_.size() - at_, size_t{1} + at_ % 7});
    std::memcpy(into, bytes_.data() + at_, n);
    at_ += n;
    return static_cast<long>(n);
  }
  std::string failure_text() const override { return {}; }

 private:
  std::span<const uint8_t> bytes_;
  size_t at_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> bytes(data, size);
  vintra::PngMemorySource whole(bytes);
  auto decoded = vintra::decode_png_rgba(whole, "fuzz");
  if (decoded) {
    const uint64_t pixels = uint64_t{decoded->width} * decoded->height;
    if (decoded->width == 0 || decoded->height == 0 || decoded->width > vintra::kMaxImportSide ||
        decoded->height > vintra::kMaxImportSide || pixels > vintra::kMaxImportPixels ||
        decoded->rgba.size() != pixels * 4) {
      __builtin_trap();
    }
  } else if (decoded.error().empty()) {
    __builtin_trap();
  }

  TricklingSource trickle(bytes);
  auto again = vintra::decode_png_rgba(trickle, "fuzz");
  if (again.ok() != decoded.ok()) __builtin_trap();
  if (decoded && (again->rgba != decoded->rgba || again->width != decoded->width)) __builtin_trap();
  if (!decoded && again.error() != decoded.error()) __builtin_trap();
  return 0;
}
