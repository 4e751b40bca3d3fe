#include "recovery/recovery_id.h"

#include <gtest/gtest.h>

#include <string>

#include "recovery/recovery_store.h"

namespace vintra {
namespace {

struct IdCase {
  const char* what;
  std::string id;
  bool accepted;
};

const IdCase kIdCases[] = {
    {"lower-case uuid", "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d", true},
    {"upper-case uuid", "0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D", true},
    {"mixed case", "0a1B2c3D-4e5F-4a6B-8c7D-9e0F1a2B3c4D", true},
    {"version and variant digits are not checked", "ffffffff-ffff-ffff-ffff-ffffffffffff", true},
    {"all zero", "00000000-0000-0000-0000-000000000000", true},
    {"empty", "", false},
    {"35 bytes", "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4", false},
    {"37 bytes", "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d0", false},
    {"braces", "{0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c}", false},
    {"no dashes, 36 digits", "0a1b2c3d04e5f04a6b08c7d09e0f1a2b3c4d", false},
    {"dash one place early", "0a1b2c3-d4e5f-4a6b-8c7d-9e0f1a2b3c4d", false},
    {"extra dash for a digit", "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c-d", false},
    {"letter past f", "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4g", false},
    {"slash", "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3/4d", false},
    {"parent folder", "../../../../../../../../../../../etc", false},
    {"dots in digit places", "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3..d", false},
    {"backslash", "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3\\4d", false},
    {"space", "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3 4d", false},
    {"nul byte", std::string("0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3\0" "4d", 36), false},
    // 36 bytes but 35 characters: the rule counts bytes.
    {"two-byte character", "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3\xc3\xa9" "d", false},
    {"full-width digit", "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b\xef\xbc\x91" "d", false},
};

TEST(RecoveryId, AcceptsOnlyTheUuidShapeByteByByte) {
  for (const IdCase& c : kIdCases) {
    EXPECT_EQ(c.id.size() == kRecoveryIdLength || !c.accepted, true) << c.what;
    EXPECT_EQ(is_recovery_id(c.id), c.accepted) << c.what;
  }
}

TEST(RecoveryId, DraftPathExistsOnlyForAnAcceptedId) {
  const std::filesystem::path folder = "/data/vintra/recovery";
  for (const IdCase& c : kIdCases) {
    auto path = recovery_file_path(folder, c.id);
    ASSERT_EQ(path.ok(), c.accepted) << c.what;
    if (c.accepted) {
      EXPECT_EQ(*path, folder / (c.id + ".kadro")) << c.what;
      EXPECT_EQ(path->parent_path(), folder) << c.what;
    } else {
      EXPECT_EQ(path.error(), "Invalid recovery identifier") << c.what;
    }
  }
}

TEST(RecoveryId, FolderNeedsAKnownDataFolder) {
  auto unknown = recovery_directory("");
  ASSERT_FALSE(unknown.ok());
  EXPECT_EQ(unknown.error(), kUnknownDataFolder);
  auto known = recovery_directory("/home/u/.local/share/vintra");
  ASSERT_TRUE(known.ok());
  EXPECT_EQ(*known, std::filesystem::path("/home/u/.local/share/vintra/recovery"));
}

}  // namespace
}  // namespace vintra
