#include "recovery/recovery_store.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "recovery/checked_drafts.h"
#include "recovery/recovery_test_support.h"

namespace vintra {
namespace {

using recovery_testing::broken_line;
using recovery_testing::draft_id;
using recovery_testing::draft_line;
using recovery_testing::lay_out;
using recovery_testing::Scratch;

constexpr long long kBase = 1'700'000'000'000;  // ms, late 2023

std::string slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> ids_of(const RecoveryList& list) {
  std::vector<std::string> ids;
  for (const RecoveryRecord& record : list.records) ids.push_back(record.id);
  return ids;
}

std::vector<std::string> newest_first(unsigned from, unsigned to) {  // ids of draft_id(to-1) .. draft_id(from)
  std::vector<std::string> ids;
  for (unsigned n = to; n-- > from;) ids.push_back(draft_id(n));
  return ids;
}

// Entries that only look like drafts: each newer than any real draft and
// holding a valid project, so that counting any of them shows.
std::vector<std::string> decoys() {
  const long long newest = kBase + 10'000'000;
  const std::string t = std::to_string(newest);
  return {
      "folder\t" + draft_id(900) + ".kadro",
      draft_line("../outside", newest, "outside"),
      "link\t" + draft_id(901) + ".kadro\t../outside.kadro",
      draft_line(draft_id(902).substr(0, 35), newest, "short id"),
      "draft\t" + draft_id(903) + ".KADRO\t" + t + "\tcapital extension",
      "draft\t" + draft_id(904) + ".kadro.tmp\t" + t + "\ttrailing extension",
      "draft\t.tmpQz81Lm\t" + t + "\tatomic leftover",
      "draft\t.tmp" + draft_id(905) + ".kadro\t" + t + "\tleftover with id",
      "file\tnotes.txt\t" + t,
      "draft\t " + draft_id(906) + ".kadro\t" + t + "\tleading space",
  };
}

struct ListCase {
  const char* what;
  std::vector<std::string> plan;
  std::vector<std::string> ids;
  uint64_t unreadable;
  bool truncated;
};

std::vector<ListCase> list_cases() {
  std::vector<ListCase> cases;
  {
    ListCase c{"25 valid drafts among decoys: the 20 newest", decoys(), newest_first(5, 25), 0, true};
    for (unsigned n = 0; n < 25; ++n) c.plan.push_back(draft_line(draft_id(n), kBase + n * 1000, "p" + std::to_string(n)));
    cases.push_back(std::move(c));
  }
  {
    ListCase c{"exactly 20 valid drafts: all of them", {}, newest_first(0, 20), 0, false};
    for (unsigned n = 0; n < 20; ++n) c.plan.push_back(draft_line(draft_id(n), kBase + n, "p"));
    cases.push_back(std::move(c));
  }
  {
    ListCase c{"19 valid and 1 broken", {}, newest_first(0, 19), 1, false};
    for (unsigned n = 0; n < 19; ++n) c.plan.push_back(draft_line(draft_id(n), kBase + n, "p"));
    c.plan.push_back(broken_line(draft_id(50), kBase + 10));
    cases.push_back(std::move(c));
  }
  {
    ListCase c{"210 broken drafts: 200 examined", {}, {}, 200, true};
    for (unsigned n = 0; n < 210; ++n) c.plan.push_back(broken_line(draft_id(n), kBase + n));
    cases.push_back(std::move(c));
  }
  {
    ListCase c{"broken newest drafts count toward the examined ones", {}, newest_first(0, 5), 30, false};
    for (unsigned n = 0; n < 5; ++n) c.plan.push_back(draft_line(draft_id(n), kBase + n, "p"));
    for (unsigned n = 100; n < 130; ++n) c.plan.push_back(broken_line(draft_id(n), kBase + n * 1000));
    cases.push_back(std::move(c));
  }
  {
    const std::string upper = "0000000B-0000-4000-8000-00000000000B";
    const std::string lower_a = "0000000a-0000-4000-8000-00000000000a";
    const std::string lower_b = "0000000b-0000-4000-8000-00000000000b";
    ListCase c{"equal times in ascending byte order, upper case first",
               {draft_line(lower_b, kBase, "b"), draft_line(upper, kBase, "B"), draft_line(lower_a, kBase, "a"),
                draft_line(draft_id(7), kBase + 1, "newer")},
               {draft_id(7), upper, lower_a, lower_b},
               0,
               false};
    cases.push_back(std::move(c));
  }
  return cases;
}

TEST(RecoveryListing, OrderLimitsAndCountersOnFoldersMadeOutside) {
  for (const ListCase& c : list_cases()) {
    Scratch scratch;
    const auto folder = scratch.path() / "recovery";
    ASSERT_TRUE(lay_out(folder, c.plan)) << c.what;
    auto list = list_recovery_folder(folder);
    ASSERT_TRUE(list.ok()) << c.what << ": " << list.error();
    EXPECT_EQ(ids_of(*list), c.ids) << c.what;
    EXPECT_EQ(list->unreadable, c.unreadable) << c.what;
    EXPECT_EQ(list->truncated, c.truncated) << c.what;
  }
}

TEST(RecoveryListing, RecordsCarryTheProjectNameAndTheWholeMillisecond) {
  Scratch scratch;
  const auto folder = scratch.path() / "recovery";
  ASSERT_TRUE(lay_out(folder, {draft_line(draft_id(1), kBase + 1234, "雪人 sprite"),
                               draft_line(draft_id(2), -5000, "before 1970")}));
  auto list = list_recovery_folder(folder);
  ASSERT_TRUE(list.ok()) << list.error();
  ASSERT_EQ(list->records.size(), 2u);
  EXPECT_EQ(list->records[0].name, "雪人 sprite");
  EXPECT_EQ(list->records[0].updated_at, static_cast<uint64_t>(kBase + 1234));
  EXPECT_EQ(list->records[1].name, "before 1970");
  EXPECT_EQ(list->records[1].updated_at, 0u);
  EXPECT_EQ(recovery_list_json(*list),
            "{\"records\":[{\"id\":\"" + draft_id(1) + "\",\"name\":\"雪人 sprite\",\"updatedAt\":" +
                std::to_string(kBase + 1234) + "},{\"id\":\"" + draft_id(2) +
                "\",\"name\":\"before 1970\",\"updatedAt\":0}],\"unreadable\":0,\"truncated\":false}");
}

TEST(RecoveryListing, MillisecondsAreTruncatedAndNeverBefore1970) {
  struct Case {
    int64_t seconds, nanoseconds;
    uint64_t millis;
  } cases[] = {
      {0, 0, 0}, {0, 999'999, 0}, {1, 999'999, 1000}, {1, 1'000'000, 1001}, {1, 999'999'999, 1999},
      {-1, 999'999'999, 0}, {-86'400, 0, 0}, {1'700'000'000, 123'456'789, 1'700'000'000'123},
  };
  for (const Case& c : cases) EXPECT_EQ(updated_at_millis(c.seconds, c.nanoseconds), c.millis) << c.seconds;
}

TEST(RecoveryListing, AMissingFolderIsAnEmptyListAndStaysMissing) {
  Scratch scratch;
  const auto folder = scratch.path() / "recovery";
  auto list = list_recovery_folder(folder);
  ASSERT_TRUE(list.ok()) << list.error();
  EXPECT_TRUE(list->records.empty());
  EXPECT_EQ(list->unreadable, 0u);
  EXPECT_FALSE(list->truncated);
  EXPECT_EQ(recovery_list_json(*list), R"({"records":[],"unreadable":0,"truncated":false})");
  EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST(RecoveryListing, AFolderThatCannotBeExaminedIsAnEmptyList) {
  struct Case {
    const char* what;
    std::vector<std::string> plan;  // laid out in the data folder
    const char* folder;             // the recovery folder, inside the data folder
  } cases[] = {
      {"a link that points at itself", {"link\trecovery\trecovery"}, "recovery"},
      {"a link into a loop", {"link\tone\ttwo", "link\ttwo\tone", "link\trecovery\tone"}, "recovery"},
      {"a dangling link", {"link\trecovery\tgone"}, "recovery"},
      {"a folder below a file", {"file\tblocker\t0"}, "blocker/recovery"},
  };
  for (const auto& c : cases) {
    Scratch scratch;
    ASSERT_TRUE(lay_out(scratch.path(), c.plan)) << c.what;
    auto list = list_recovery_folder(scratch.path() / c.folder);
    ASSERT_TRUE(list.ok()) << c.what << ": " << list.error();
    EXPECT_EQ(recovery_list_json(*list), R"({"records":[],"unreadable":0,"truncated":false})") << c.what;
  }
}

TEST(RecoveryListing, AFolderThatCannotBeListedIsReportedNotEmpty) {
  {
    Scratch scratch;
    ASSERT_TRUE(lay_out(scratch.path(), {"file\trecovery\t0"}));
    auto list = list_recovery_folder(scratch.path() / "recovery");
    ASSERT_FALSE(list.ok()) << "a file where the folder belongs";
    EXPECT_EQ(list.error(), "Not a directory (os error 20)");
  }
  if (::geteuid() != 0) {  // permissions do not stop the superuser
    Scratch scratch;
    const auto folder = scratch.path() / "recovery";
    ASSERT_TRUE(lay_out(folder, {draft_line(draft_id(1), kBase, "p")}));
    ::chmod(folder.c_str(), 0);
    auto list = list_recovery_folder(folder);
    ::chmod(folder.c_str(), 0700);
    ASSERT_FALSE(list.ok());
    EXPECT_EQ(list.error(), "Permission denied (os error 13)");
  }
}

class RecoveryDraft : public ::testing::Test {
 protected:
  Scratch scratch;
  std::filesystem::path folder = scratch.path() / "data" / "recovery";
  std::filesystem::path draft(unsigned n) const { return *recovery_file_path(folder, draft_id(n)); }
};

TEST_F(RecoveryDraft, StoringCreatesTheFolderAndReplacesTheDraftWhole) {
  ASSERT_TRUE(store_recovery_draft(draft(1), "first, and longer than the second", "first").ok());
  EXPECT_EQ(slurp(draft(1)), "first, and longer than the second");
  ASSERT_TRUE(store_recovery_draft(draft(1), "second", "second").ok());
  EXPECT_EQ(slurp(draft(1)), "second");
  // Nothing but the draft is left behind by the atomic writes.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{draft_id(1) + ".kadro"});
}

TEST_F(RecoveryDraft, StoringReplacesALinkCarryingTheDraftsNameAndLeavesWhatItNamesAlone) {
  struct Case {
    const char* what;
    std::vector<std::string> outside;  // laid out beside the data folder
    const char* target;                // of the link, from the recovery folder
  } cases[] = {
      {"a link to someone's file", {"file\tvictim.txt\t0"}, "../../victim.txt"},
      {"a link to a file not there yet", {}, "../../planted.txt"},
      {"a link to a folder", {"folder\tshelf"}, "../../shelf"},
  };
  for (const Case& c : cases) {
    Scratch scratch;
    const auto recovery = scratch.path() / "data" / "recovery";
    const auto draft = *recovery_file_path(recovery, draft_id(1));
    ASSERT_TRUE(lay_out(scratch.path(), c.outside)) << c.what;
    ASSERT_TRUE(lay_out(recovery, {"link\t" + draft_id(1) + ".kadro\t" + c.target})) << c.what;
    auto stored = store_recovery_draft(draft, "draft text", "draft");
    ASSERT_TRUE(stored.ok()) << c.what << ": " << stored.error();
    EXPECT_FALSE(std::filesystem::is_symlink(draft)) << c.what;
    EXPECT_EQ(slurp(draft), "draft text") << c.what;
    // What lies outside is as it was laid out.
    const auto victim = scratch.path() / "victim.txt";
    const auto shelf = scratch.path() / "shelf";
    if (std::filesystem::exists(victim)) {
      EXPECT_EQ(slurp(victim), "notes") << c.what;
    }
    if (std::filesystem::exists(shelf)) {
      EXPECT_TRUE(std::filesystem::is_empty(shelf)) << c.what;
    }
    EXPECT_FALSE(std::filesystem::exists(scratch.path() / "planted.txt")) << c.what;
  }
}

TEST(RecoveryListing, ADraftSwappedForALinkAfterTheFolderWasListedIsNotFollowed) {
  Scratch scratch;
  const auto folder = scratch.path() / "recovery";
  ASSERT_TRUE(lay_out(scratch.path(), {"draft\toutside.kadro\t" + std::to_string(kBase) + "\toutside"}));
  ASSERT_TRUE(lay_out(folder, {draft_line(draft_id(1), kBase, "inside")}));
  auto candidates = gather_recovery_candidates(folder);
  ASSERT_TRUE(candidates.ok() && *candidates && (*candidates)->size() == 1);
  const auto draft = (**candidates)[0].path;
  std::filesystem::remove(draft);
  std::filesystem::create_symlink("../outside.kadro", draft);

  CheckedDrafts checked;
  const RecoveryList list = list_recovery_records(std::move(**candidates), checked);
  EXPECT_TRUE(list.records.empty()) << list.records[0].name;
  EXPECT_EQ(list.unreadable, 1u);
}

TEST_F(RecoveryDraft, StoringFailsWithTheSystemTextWhenTheFolderCannotBeMade) {
  ASSERT_TRUE(lay_out(scratch.path(), {"file\tdata\t0"}));
  auto stored = store_recovery_draft(draft(1), "x", "x");
  ASSERT_FALSE(stored.ok());
  EXPECT_EQ(stored.error(), "Not a directory (os error 20)");
}

TEST_F(RecoveryDraft, ReadingAnswersOnlyARegularFileHoldingAProject) {
  ASSERT_TRUE(lay_out(folder, {
                                  draft_line(draft_id(1), kBase, "kept"),
                                  broken_line(draft_id(2), kBase),
                                  "folder\t" + draft_id(3) + ".kadro",
                                  "link\t" + draft_id(4) + ".kadro\t" + draft_id(1) + ".kadro",
                                  draft_line("0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D", kBase, "upper"),
                              }));
  auto kept = read_recovery_draft(draft(1));
  ASSERT_TRUE(kept.ok()) << kept.error();
  EXPECT_EQ(*kept, slurp(draft(1)));
  auto upper = read_recovery_draft(*recovery_file_path(folder, "0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D"));
  ASSERT_TRUE(upper.ok()) << upper.error();

  struct Case {
    const char* what;
    unsigned n;
    const char* error;
  } cases[] = {
      {"missing", 9, "No such file or directory (os error 2)"},
      {"a folder with a draft's name", 3, "Invalid recovery file"},
      {"a link to a valid draft", 4, "Invalid recovery file"},
  };
  for (const Case& c : cases) {
    auto read = read_recovery_draft(draft(c.n));
    ASSERT_FALSE(read.ok()) << c.what;
    EXPECT_EQ(read.error(), c.error) << c.what;
  }
  auto broken = read_recovery_draft(draft(2));
  ASSERT_FALSE(broken.ok());
  EXPECT_NE(broken.error().find("line 1"), std::string::npos) << broken.error();
}

TEST_F(RecoveryDraft, DeletingRemovesFilesOnlyAndForgivesAMissingOne) {
  ASSERT_TRUE(lay_out(folder, {
                                  draft_line(draft_id(1), kBase, "p"),
                                  "folder\t" + draft_id(3) + ".kadro",
                                  draft_line("0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D", kBase, "upper"),
                              }));
  EXPECT_TRUE(delete_recovery_draft(draft(1)).ok());
  EXPECT_FALSE(std::filesystem::exists(draft(1)));
  EXPECT_TRUE(delete_recovery_draft(draft(1)).ok()) << "second delete";
  EXPECT_TRUE(delete_recovery_draft(*recovery_file_path(folder, "0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D")).ok());
  EXPECT_TRUE(delete_recovery_draft(*recovery_file_path(scratch.path() / "none" / "recovery", draft_id(1))).ok())
      << "missing folder";

  // An empty folder carrying a draft's name is not a draft: it stays.
  auto folder_named_like_a_draft = delete_recovery_draft(draft(3));
  ASSERT_FALSE(folder_named_like_a_draft.ok());
  EXPECT_EQ(folder_named_like_a_draft.error(), "Is a directory (os error 21)");
  EXPECT_TRUE(std::filesystem::is_directory(draft(3)));
}

}  // namespace
}  // namespace vintra
