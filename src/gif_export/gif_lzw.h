// The image data of one GIF frame: variable-length-code LZW as GIF 89a
// defines it, packed into data sub-blocks.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace vintra {

// Appends the LZW minimum code size byte, the codes of `indices` (each below
// 2^min_code_size) in sub-blocks of at most 255 bytes each led by its length,
// and the 0 block terminator. `min_code_size` is 2..8.
void append_gif_image_data(std::span<const uint8_t> indices, int min_code_size, std::string& out);

}  // namespace vintra
