// The program's fixed description: product, identifier, the windows it opens
// and the page policy. Compiled in; nothing here is read at run time.
#pragma once

#include <cstdint>
#include <string_view>

namespace vintra::config {

inline constexpr std::string_view kProductName = "vintra";
inline constexpr std::string_view kVersion = "0.64.0";
// Names the per-user data folders (recovery drafts, web storage).
inline constexpr std::string_view kIdentifier = "app.vintra.editor";

// The embedded front end is served on this origin; commands travel to the other.
inline constexpr std::string_view kAssetScheme = "app";
inline constexpr std::string_view kAssetOrigin = "app://localhost";
inline constexpr std::string_view kIpcScheme = "ipc";
inline constexpr std::string_view kIpcOrigin = "ipc://localhost";

// Script digests are added to script-src by the asset handler, per page.
inline constexpr std::string_view kPagePolicy =
    "default-src 'self'; img-src 'self' blob: data:; style-src 'self' 'unsafe-inline'; "
    "connect-src ipc: ipc://localhost; object-src 'none'; frame-src 'none'";

struct WindowConfig {
  std::string_view label;
  std::string_view page;
  std::string_view title;
  int width, height;          // inner size, device-independent pixels
  int min_width, min_height;  // inner size
  bool dark_background;       // paint #17191E behind the page before it draws
};

inline constexpr std::uint32_t kBackgroundRgb = 0x17191E;

inline constexpr WindowConfig kMainWindow{"main", "index.html", "vintra · 像素工作室", 1280, 860, 900, 680, true};
inline constexpr WindowConfig kPreviewWindow{"animation-preview", "preview.html", "vintra · 动画预览", 440, 480, 280, 260,
                                             false};

}  // namespace vintra::config
