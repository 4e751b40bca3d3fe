// The name a window's recovery draft is kept under. The page picks a random
// UUID per editor window; the host accepts any text of the UUID's shape and
// nothing else, so an id can never name a file outside the recovery folder.
#pragma once

#include <cstddef>
#include <string_view>

namespace vintra {

inline constexpr std::size_t kRecoveryIdLength = 36;

// Exactly 36 bytes: "-" at byte positions 8, 13, 18 and 23, a hexadecimal
// digit of either case everywhere else. Version and variant digits are not
// checked. Looks at bytes, not characters, so no multi-byte text can pass.
bool is_recovery_id(std::string_view text);

}  // namespace vintra
