// Any bytes another program offers as a clipboard PNG are answered: an image
// within the clipboard limits, or one of the clipboard's failure texts,
// never a crash and never anything else.
#include <cstddef>
#include <cstdint>
#include <string>

#include "clipboard/clipboard_commands.h"

namespace {

struct OfferedPng final : vintra::ClipboardService {
  vintra::ClipboardRead next;
  vintra::ClipboardRead read_image() override { return next; }
  std::optional<vintra::ClipboardError> write_png(std::string) override { return std::nullopt; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  OfferedPng clipboard;
  clipboard.next.offer.kind = vintra::ClipboardOffer::Kind::Png;
  clipboard.next.offer.bytes.assign(data, data + size);
  vintra::ClipboardSession session;
  auto image = vintra::read_clipboard(session, &clipboard);
  if (image) {
    if (!image->has_value()) __builtin_trap();
    const vintra::RgbaPixels& pixels = **image;
    if (!vintra::within_clipboard_limits(pixels.width, pixels.height, pixels.rgba.size())) __builtin_trap();
  } else if (image.error() != vintra::kClipboardImageLimit &&
             image.error().rfind(vintra::kClipboardFailedPrefix, 0) != 0) {
    __builtin_trap();
  }
  return 0;
}
