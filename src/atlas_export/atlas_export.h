// `export_atlas`: the sheet the page composed, checked again, encoded as PNG
// and packed with its description into an atlas bundle (atlas_format.h).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "lib/channel.h"
#include "lib/command_table.h"
#include "lib/result.h"

namespace vintra {

// One cell of the sheet as the page sends it (its `AtlasFrame`).
struct AtlasCell {
  uint32_t source_index = 0;
  uint32_t x = 0;
  uint32_t y = 0;
  uint32_t width = 0;   // sheet pixels: the project width x scale
  uint32_t height = 0;  // sheet pixels: the project height x scale
  uint32_t duration_ms = 0;
};

// Fails with "Invalid atlas dimensions or buffer", then, for the first cell
// that breaks a rule, "Invalid atlas frame" or "Overlapping atlas frames".
// A sheet the page composed always passes.
Result<void> validate_atlas_frames(uint32_t width, uint32_t height, uint32_t scale, std::span<const AtlasCell> frames,
                                   size_t rgba_length);

// The bundle's bytes: the checks again, then the PNG, the description and the
// archive, whose failure texts are passed on.
Result<std::string> build_atlas_bundle(uint32_t width, uint32_t height, uint32_t scale,
                                       std::span<const AtlasCell> frames, std::span<const uint8_t> rgba);

Reply run_export_atlas(Request& request, CommandContext& context);

void add_atlas_export_commands(CommandTable& table);

}  // namespace vintra
