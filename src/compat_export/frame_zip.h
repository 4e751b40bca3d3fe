// The ZIP of frame PNGs: one stored PNG per (layer, exported position), layer
// by layer, named by a prefix and the position (and the layer, when layers are
// split), with the position zero-padded to the digits of the position count.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "compat_export/compat_document.h"
#include "lib/result.h"

namespace vintra::compat_export {

inline constexpr size_t kMaxZipPositions = 254;
inline constexpr uint32_t kMaxZipScale = 8;
inline constexpr uint64_t kMaxZipPixels = 8'388'608;
inline constexpr size_t kMaxZipBytes = 67'108'864;
inline constexpr size_t kMaxPrefixCharacters = 80;
inline constexpr size_t kPrefixPartBytes = 64;
inline constexpr size_t kLayerPartBytes = 96;

// `default_file_name` of the text, cut to the most whole characters that fit
// in `max_bytes` of UTF-8.
std::string file_name_part(std::string_view text, size_t max_bytes);

// Each layer's part of the entry names: its name made safe (when names are
// used and it has one) or "l" and its index, unique without regard to case.
std::vector<std::string> zip_layer_names(const std::vector<Layer>& layers, bool use_names);

// "compatExportInvalid" for a position list of 0 or over 254 entries, an
// index past the frames, a scale outside 1..8, several layers without
// splitting, or a layer that is hidden, not fully opaque or not blending
// normally (the page hands over layers made plain); then "compatExportLimit"
// above 8,388,608 output pixels.
Result<void> validate_frame_zip(const Document& document, std::span<const uint64_t> indices, uint32_t scale,
                                bool split);

// The archive; `validate_frame_zip` has passed and the prefix is at most 80
// characters. "compatExportLimit" above 64 MiB.
Result<std::string> write_frame_zip(const Document& document, std::span<const uint64_t> indices, uint32_t scale,
                                    bool split, bool use_names, std::string_view prefix);

}  // namespace vintra::compat_export
