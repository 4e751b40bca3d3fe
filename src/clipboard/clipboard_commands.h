// Images to and from the system clipboard: `read_clipboard_image` and
// `write_clipboard_image`. The page composes and places the pixels; these
// only move RGBA bytes, checked against the clipboard image limits both ways.
//
// Other programs offer images encoded. Only PNG is taken, and its header is
// checked against the limits before a pixel is decoded, so an image that
// declares a huge size costs nothing but its header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "clipboard/clipboard_session.h"
#include "image_import/png_decode.h"
#include "lib/command_table.h"
#include "lib/result.h"
#include "lib/services.h"

namespace vintra {

inline constexpr const char* kClipboardBusy = "CLIPBOARD_BUSY";
inline constexpr const char* kClipboardImageLimit = "CLIPBOARD_IMAGE_LIMIT";
inline constexpr const char* kClipboardFailedPrefix = "CLIPBOARD_FAILED: ";

// The clipboard image limits, the same both ways.
inline constexpr uint32_t kMaxClipboardSide = 8192;
inline constexpr uint64_t kMaxClipboardPixels = 4'194'304;
// The largest encoded image taken from another program: far above any PNG of
// an image within the pixel limits, so only a broken or hostile offer meets it.
inline constexpr size_t kMaxClipboardPngBytes = 67'108'864;

// Sides 1..8192, at most 4,194,304 pixels and exactly width x height x 4 bytes.
bool within_clipboard_limits(uint64_t width, uint64_t height, size_t byte_count);

// The clipboard's image, or none when it holds no image. `service` becomes
// the session's handle on first use.
Result<std::optional<RgbaPixels>> read_clipboard(ClipboardSession& session, ClipboardService* service);

// Puts the image on the clipboard; the limits are checked before anything else.
Result<void> write_clipboard(ClipboardSession& session, ClipboardService* service, uint64_t width, uint64_t height,
                             std::span<const uint8_t> rgba);

void add_clipboard_commands(CommandTable& table);

}  // namespace vintra
