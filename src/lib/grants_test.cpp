#include "lib/grants.h"

#include <gtest/gtest.h>

namespace vintra {
namespace {

TEST(WindowGrants, EachWindowMayUseExactlyItsOperations) {
  struct Case {
    const char* operation;
    const char* label;
    bool granted;
  };
  const Case cases[] = {
      {"window.set_title", "main", true},
      {"window.set_title", "animation-preview", true},
      {"window.destroy", "main", true},
      {"window.destroy", "animation-preview", false},
      {"window.set_always_on_top", "animation-preview", true},
      {"window.set_always_on_top", "main", false},
      {"window.is_always_on_top", "main", true},
      {"window.is_always_on_top", "animation-preview", true},
      {"event.listen", "main", true},
      {"event.unlisten", "animation-preview", true},
      {"window.close", "main", false},
      {"window.show", "animation-preview", false},
      {"window.set_size", "main", false},
      {"window.set_title", "Main", false},
      {"window.set_title", "other", false},
      {"window.set_title", "", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_granted(c.operation, c.label), c.granted) << c.operation << " for " << c.label;
  }
}

TEST(WindowGrants, RefusalNamesTheOperation) {
  EXPECT_EQ(refusal_text("window.destroy"), "Command window.destroy not allowed by ACL");
}

}  // namespace
}  // namespace vintra
