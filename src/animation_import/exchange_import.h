// An exchange project (compat_export/piskel_format.h, modelVersion 2) read
// back as a project with its layers, frames and frame rate. Each layer's
// frames stand in one or more PNG images, each a grid of frames described by
// its layout: a list of columns, each a list of frame indices from the top.
#pragma once

#include <string_view>

#include "animation_import/import_project.h"
#include "lib/result.h"

namespace vintra {

inline constexpr uint32_t kMaxExchangeSide = 1024;
inline constexpr size_t kMaxExchangeLayers = 32;
inline constexpr uint64_t kMaxExchangeFrames = 128;
// Frames x width x height x layers.
inline constexpr uint64_t kMaxExchangeCells = 4'194'304;

inline constexpr const char* kPiskelVersionUnsupported = "PISKEL_VERSION_UNSUPPORTED";

// The project of an exchange file held in memory, named by the file's own
// name. Fails with "PISKEL_VERSION_UNSUPPORTED" (a model version other than
// 2), "ANIMATION_IMPORT_LIMIT" (file, size, layer or frame counts beyond the
// limits), "ANIMATION_IMPORT_INVALID" (anything unreadable or inconsistent:
// records, frame rate, opacity, layouts, Base64, the embedded PNGs) or the
// project reader's text (a name longer than a project allows, say).
Result<ImportResult> import_exchange_project(std::string_view bytes);

}  // namespace vintra
