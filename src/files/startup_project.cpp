#include "files/startup_project.h"

#include <string>
#include <string_view>

namespace vintra {
namespace {

bool is_project_extension(std::string_view ext) {
  constexpr std::string_view kProject = "vintra";
  if (ext.size() != kProject.size()) return false;
  for (size_t i = 0; i < ext.size(); ++i) {
    char c = ext[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kProject[i]) return false;
  }
  return true;
}

}  // namespace

std::optional<std::filesystem::path> startup_path_from_args(int argc, char** argv) {
  if (argc < 2 || argv[1] == nullptr) return std::nullopt;
  std::filesystem::path path(argv[1]);
  // A name that begins with "." and holds no other "." has no extension.
  const std::string name = path.filename().string();
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return std::nullopt;
  if (!is_project_extension(std::string_view(name).substr(dot + 1))) return std::nullopt;
  return path;
}

}  // namespace vintra
