#include "clipboard/clipboard_commands.h"

#include <string>
#include <utility>

#include "app_state.h"
#include "png_export/png_export.h"
#include "lib/args.h"
#include "lib/json_writer.h"

namespace vintra {
namespace {

Failure clipboard_failure(const ClipboardError& error) {
  if (error.busy) return fail(kClipboardBusy);
  return fail(kClipboardFailedPrefix + error.message);
}

// Takes the session's lock and, the first time, its handle on the clipboard.
Result<Guarded<ClipboardHandle>::Lock> take_clipboard(ClipboardSession& session, ClipboardService* service) {
  auto held = session.handle.lock();
  if (!held) return std::move(held).failure();
  if ((*held)->service == nullptr) {
    if (service == nullptr) return fail(std::string(kClipboardFailedPrefix) + "The system clipboard is not available");
    (*held)->service = service;
  }
  return held;
}

// Another program's PNG, held to the clipboard image limits before any pixel is decoded.
Result<RgbaPixels> decode_offered_png(const std::vector<uint8_t>& png) {
  if (png.size() > kMaxClipboardPngBytes) return fail(kClipboardImageLimit);
  PngLimits limits;
  limits.max_side = kMaxClipboardSide;
  limits.max_pixels = kMaxClipboardPixels;
  PngMemorySource source(png);
  PngDecode decoded = decode_png(source, limits);
  if (decoded.ok()) return std::move(*decoded.image);
  switch (decoded.error.fault) {
    case PngFault::Limit:
    case PngFault::Animated:  // only its first frame would arrive
    case PngFault::DecoderLimit:
      return fail(kClipboardImageLimit);
    case PngFault::Malformed:
      break;
  }
  return fail(kClipboardFailedPrefix + decoded.error.text);
}

Reply run_read_clipboard_image(Request&, CommandContext& context) {
  auto image = read_clipboard(context.state->clipboard_session, context.services.clipboard);
  if (!image) return Reply::failure(image.error());
  if (!*image) return Reply::null();
  const RgbaPixels& pixels = **image;
  return Reply::json(rgba_image_json(std::nullopt, pixels.width, pixels.height, pixels.rgba));
}

Reply run_write_clipboard_image(Request& request, CommandContext& context) {
  ArgReader args(request, "write_clipboard_image");
  auto width = args.u64("width");
  if (!width) return Reply::failure(width.error());
  auto height = args.u64("height");
  if (!height) return Reply::failure(height.error());
  auto rgba = args.bytes("rgba");
  if (!rgba) return Reply::failure(rgba.error());
  // The image is read; the JSON it came in need not stay while it is encoded.
  request.body = std::string();
  auto written = write_clipboard(context.state->clipboard_session, context.services.clipboard, *width, *height, *rgba);
  if (!written) return Reply::failure(written.error());
  return Reply::null();
}

}  // namespace

bool within_clipboard_limits(uint64_t width, uint64_t height, size_t byte_count) {
  if (width < 1 || height < 1 || width > kMaxClipboardSide || height > kMaxClipboardSide) return false;
  if (width * height > kMaxClipboardPixels) return false;
  return byte_count == width * height * 4;
}

Result<std::optional<RgbaPixels>> read_clipboard(ClipboardSession& session, ClipboardService* service) {
  ClipboardRead read;
  {
    auto held = take_clipboard(session, service);
    if (!held) return std::move(held).failure();
    read = (*held)->service->read_image();
  }
  // The clipboard is free again: decoding needs nothing of it.
  if (read.error) return clipboard_failure(*read.error);
  switch (read.offer.kind) {
    case ClipboardOffer::Kind::Nothing:
      return std::optional<RgbaPixels>();
    case ClipboardOffer::Kind::OtherImage:
      return fail(kClipboardFailedPrefix + ("The clipboard image is offered as " + read.offer.type + ", not as PNG"));
    case ClipboardOffer::Kind::Png:
      break;
  }
  auto pixels = decode_offered_png(read.offer.bytes);
  if (!pixels) return std::move(pixels).failure();
  // The decoder holds to the limits already; the record's promise is checked where it is made.
  if (!within_clipboard_limits(pixels->width, pixels->height, pixels->rgba.size())) return fail(kClipboardImageLimit);
  return std::optional<RgbaPixels>(std::move(*pixels));
}

Result<void> write_clipboard(ClipboardSession& session, ClipboardService* service, uint64_t width, uint64_t height,
                             std::span<const uint8_t> rgba) {
  if (!within_clipboard_limits(width, height, rgba.size())) return fail(kClipboardImageLimit);
  // Encoded before the clipboard is taken, so other clipboard users wait only for the handover.
  auto png = encode_png_rgba(static_cast<uint32_t>(width), static_cast<uint32_t>(height), rgba);
  if (!png) return fail(kClipboardFailedPrefix + png.error());
  auto held = take_clipboard(session, service);
  if (!held) return std::move(held).failure();
  if (auto error = (*held)->service->write_png(std::move(*png))) return clipboard_failure(*error);
  return {};
}

void add_clipboard_commands(CommandTable& table) {
  table.add(Command::ReadClipboardImage, run_read_clipboard_image);
  table.add(Command::WriteClipboardImage, run_write_clipboard_image);
}

}  // namespace vintra
