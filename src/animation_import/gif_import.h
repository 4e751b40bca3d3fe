// A GIF animation played through frame by frame onto a canvas of its logical
// screen size; every composed state becomes one frame of a one-layer
// project. The file is read record by record with giflib, and every limit is
// tested on a frame's descriptor before its pixels are decoded, so a file
// that declares thousands of frames or a huge frame costs next to nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "animation_import/import_project.h"
#include "lib/result.h"

namespace vintra {

inline constexpr uint64_t kMaxAnimationFileBytes = 67'108'864;
inline constexpr uint32_t kMaxGifScreenSide = 1024;
inline constexpr size_t kMaxGifImportFrames = 128;
// Frames x screen width x screen height.
inline constexpr uint64_t kMaxGifImportCells = 4'194'304;
// What the decoder may hold for one frame's RGBA pixels: a whole
// 1024 x 1024 frame just fits.
inline constexpr uint64_t kMaxGifFrameBytes = 4'194'304;

inline constexpr const char* kAnimationImportInvalid = "ANIMATION_IMPORT_INVALID";
inline constexpr const char* kAnimationImportLimit = "ANIMATION_IMPORT_LIMIT";

// The project of a GIF held in memory, named `name`. Fails with
// "ANIMATION_IMPORT_LIMIT" (file, screen, frame count or cells beyond the
// limits), "ANIMATION_IMPORT_INVALID" (not a GIF, a damaged one, a frame
// outside the screen or too large to decode) or the project reader's text.
Result<ImportResult> import_gif(std::string_view bytes, std::string name);

}  // namespace vintra
