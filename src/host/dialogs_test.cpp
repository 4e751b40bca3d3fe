#include <gtest/gtest.h>

#include "host/host.h"

namespace vintra::host {
namespace {

TEST(WithFilterExtension, AppendsTheFiltersExtensionWhenTheNameHasNoneOfIts) {
  const FileFilter png{"PNG", {"png"}};
  const FileFilter palettes{"Palette", {"gpl", "pal", "txt", "json"}};
  struct Case {
    std::string chosen;
    const FileFilter* filter;
    std::string expected;
  };
  const Case cases[] = {
      {"/tmp/sprite", &png, "/tmp/sprite.png"},
      {"/tmp/sprite.png", &png, "/tmp/sprite.png"},
      {"/tmp/sprite.PNG", &png, "/tmp/sprite.PNG"},
      {"/tmp/sprite.v2", &png, "/tmp/sprite.v2.png"},
      {"/tmp/.hidden", &png, "/tmp/.hidden.png"},
      {"/tmp/colours.Pal", &palettes, "/tmp/colours.Pal"},
      {"/tmp/colours", &palettes, "/tmp/colours.gpl"},
  };
  for (const Case& c : cases) EXPECT_EQ(with_filter_extension(c.chosen, *c.filter).string(), c.expected) << c.chosen;
  EXPECT_EQ(with_filter_extension("/tmp/any", FileFilter{"All", {}}).string(), "/tmp/any");
}

}  // namespace
}  // namespace vintra::host
