// The text a failed system call reaches the page with.
#pragma once

#include <string>
#include <system_error>

namespace vintra {

// "No such file or directory (os error 2)": the system's own message and its number.
inline std::string system_error_text(int error) {
  return std::system_category().message(error) + " (os error " + std::to_string(error) + ")";
}

}  // namespace vintra
