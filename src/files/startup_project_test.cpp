#include "files/startup_project.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vintra {
namespace {

TEST(StartupPath, FirstArgumentWithAProjectExtension) {
  struct Case {
    std::vector<const char*> args;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {{"vintra"}, std::nullopt},
      {{"vintra", "art.vintra"}, "art.vintra"},
      {{"vintra", "/x/Art.VINTRA"}, "/x/Art.VINTRA"},
      {{"vintra", "relative/dir/a.Vintra", "b.vintra"}, "relative/dir/a.Vintra"},
      {{"vintra", "a.png", "b.vintra"}, std::nullopt},
      {{"vintra", ".vintra"}, std::nullopt},
      {{"vintra", "a.vintra.bak"}, std::nullopt},
      {{"vintra", "a.vintra/"}, std::nullopt},
      {{"vintra", "noextension"}, std::nullopt},
  };
  for (const Case& c : cases) {
    std::vector<char*> argv;
    for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
    const auto path = startup_path_from_args(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(path ? std::optional<std::string>(path->string()) : std::nullopt, c.expected)
        << (c.args.size() > 1 ? c.args[1] : "(none)");
  }
}

}  // namespace
}  // namespace vintra
