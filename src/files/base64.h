// Base64 of the standard alphabet (A-Z, a-z, 0-9, "+", "/") with "="
// padding, as PNG data URLs carry it.
#pragma once

#include <string>
#include <string_view>

namespace vintra {

std::string base64_encode(std::string_view bytes);

}  // namespace vintra
