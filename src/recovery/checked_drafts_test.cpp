#include "recovery/checked_drafts.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <string>

#include "io/atomic_write.h"
#include "files/project_parser.h"
#include "files/project_text_samples.h"
#include "recovery/recovery_store.h"
#include "recovery/recovery_test_support.h"

namespace vintra {
namespace {

using recovery_testing::draft_id;
using recovery_testing::Scratch;

}  // namespace

void PrintTo(const DraftVerdict& verdict, std::ostream* out) {
  *out << (verdict.name ? "valid, named \"" + *verdict.name + "\"" : std::string("broken"));
}

namespace {

// A clock far ahead of every file time: every draft has settled.
int64_t far_future_ns() { return std::numeric_limits<int64_t>::max() / 2; }

std::string project_named(const std::string& name) {
  SampleProject p;
  p.name = name;
  return write_sample_project(p);
}

// The same length as any project_named() text of a one-letter name, but not a project.
std::string broken_like(const std::string& text) { return std::string(text.size(), '['); }

FileStamp stamp_of(const std::filesystem::path& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return file_stamp_of(info);
}

// Writes over the file where it lies, then puts its last-write time back, as
// a careless outside tool might: only the change time tells.
void overwrite_keeping_mtime(const std::filesystem::path& path, const std::string& bytes) {
  struct stat before {};
  ASSERT_EQ(::lstat(path.c_str(), &before), 0);
  {
    std::ofstream out(path, std::ios::binary | std::ios::in | std::ios::out);
    out << bytes;
  }
  const timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

class CheckedDraftsTest : public ::testing::Test {
 protected:
  Scratch scratch;
  std::filesystem::path folder = scratch.path() / "recovery";
  std::filesystem::path draft = folder / (draft_id(1) + ".kadro");

  void SetUp() override { ASSERT_TRUE(store_recovery_draft(draft, project_named("A"), "A")); }

  RecoveryList list(CheckedDrafts& checked) {
    auto candidates = gather_recovery_candidates(folder);
    EXPECT_TRUE(candidates && *candidates);
    return list_recovery_records(std::move(**candidates), checked);
  }

  static std::string only_name(const RecoveryList& list) {
    return list.records.size() == 1 ? list.records[0].name : "unreadable " + std::to_string(list.unreadable);
  }
};

TEST_F(CheckedDraftsTest, AnUnchangedDraftIsNotReadAgain) {
  CheckedDrafts checked(far_future_ns);
  EXPECT_EQ(only_name(list(checked)), "A");
  EXPECT_EQ(checked.verdict_of(draft, stamp_of(draft)), DraftVerdict{"A"});
  // A record planted for the draft's exact state is believed without reading
  // it: what shows that the listing consulted the record.
  checked.remember(draft, stamp_of(draft), {"remembered"});
  EXPECT_EQ(only_name(list(checked)), "remembered");
}

TEST_F(CheckedDraftsTest, AChangedDraftIsReadAgain) {
  struct Case {
    const char* what;
    void (*change)(const std::filesystem::path& draft);
    const char* listed;
  };
  const Case cases[] = {
      {"replaced by the atomic writer with another project",
       [](const std::filesystem::path& d) { ASSERT_TRUE(write_file_atomically(d, project_named("B"))); }, "B"},
      {"replaced by the atomic writer with a broken text",
       [](const std::filesystem::path& d) { ASSERT_TRUE(write_file_atomically(d, "{")); }, "unreadable 1"},
      {"overwritten in place, same size, last-write time put back",
       [](const std::filesystem::path& d) { overwrite_keeping_mtime(d, broken_like(project_named("A"))); },
       "unreadable 1"},
      {"overwritten in place with another valid project of the same size",
       [](const std::filesystem::path& d) { overwrite_keeping_mtime(d, project_named("Z")); }, "Z"},
      {"only its times changed",
       [](const std::filesystem::path& d) { ASSERT_EQ(::utimensat(AT_FDCWD, d.c_str(), nullptr, 0), 0); }, "A"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(write_file_atomically(draft, project_named("A")));
    CheckedDrafts checked(far_future_ns);
    ASSERT_EQ(only_name(list(checked)), "A") << c.what;
    c.change(draft);
    EXPECT_EQ(only_name(list(checked)), c.listed) << c.what;
    EXPECT_EQ(only_name(list(checked)), c.listed) << c.what << " (listed again)";
  }
}

// Counts the opens of files in a folder as the kernel reports them to a
// watcher: what a listing read, seen from outside it.
class OpenWatch {
 public:
  explicit OpenWatch(const std::filesystem::path& folder) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    EXPECT_GE(fd_, 0);
    EXPECT_GE(::inotify_add_watch(fd_, folder.c_str(), IN_OPEN), 0) << folder;
  }
  OpenWatch(const OpenWatch&) = delete;
  OpenWatch& operator=(const OpenWatch&) = delete;
  ~OpenWatch() { ::close(fd_); }

  // The opens of the file `name` since the last call (those of other files are dropped).
  int take(const std::string& name) {
    int opens = 0;
    alignas(inotify_event) char buffer[16384];
    for (;;) {
      const ssize_t length = ::read(fd_, buffer, sizeof buffer);
      if (length <= 0) break;
      for (ssize_t at = 0; at < length;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (event->len > 0 && name == event->name) ++opens;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return opens;
  }

 private:
  int fd_;
};

// Broken drafts stay in the folder for good, and a window lists the folder
// every few seconds: each state of one is read once, and counted as
// unreadable at every listing.
TEST_F(CheckedDraftsTest, ABrokenDraftIsReadOncePerState) {
  const std::string name = draft.filename().string();
  const std::string valid = project_named("A");
  struct Case {
    const char* what;
    void (*lay)(const std::filesystem::path& draft, const std::string& valid);
  };
  const Case kinds[] = {
      {"cut short", [](const std::filesystem::path& d, const std::string& v) {
         ASSERT_TRUE(write_file_atomically(d, v.substr(0, v.size() / 2)));
       }},
      {"not UTF-8", [](const std::filesystem::path& d, const std::string& v) {
         ASSERT_TRUE(write_file_atomically(d, v.substr(0, 20) + "\xC3" + v.substr(20)));
       }},
      {"over the size limit", [](const std::filesystem::path& d, const std::string&) {
         ASSERT_TRUE(write_file_atomically(d, ""));
         ASSERT_EQ(::truncate(d.c_str(), static_cast<off_t>(kMaxProjectBytes) + 1), 0);
       }},
  };
  const Case changes[] = {
      {"replaced by the atomic writer with another broken text",
       [](const std::filesystem::path& d, const std::string&) { ASSERT_TRUE(write_file_atomically(d, "[")); }},
      {"overwritten in place, last-write time put back",
       [](const std::filesystem::path& d, const std::string& v) { overwrite_keeping_mtime(d, broken_like(v)); }},
  };
  for (const Case& kind : kinds) {
    for (const Case& change : changes) {
      const std::string what = std::string(kind.what) + ", then " + change.what;
      kind.lay(draft, valid);
      CheckedDrafts checked(far_future_ns);
      OpenWatch opens(folder);
      EXPECT_EQ(only_name(list(checked)), "unreadable 1") << what;
      EXPECT_EQ(opens.take(name), 1) << what;
      EXPECT_EQ(only_name(list(checked)), "unreadable 1") << what << " (listed again)";
      EXPECT_EQ(opens.take(name), 0) << what << " (listed again)";

      change.lay(draft, valid);
      opens.take(name);
      EXPECT_EQ(only_name(list(checked)), "unreadable 1") << what << " (changed)";
      EXPECT_EQ(opens.take(name), 1) << what << " (changed)";
      EXPECT_EQ(only_name(list(checked)), "unreadable 1") << what << " (changed, listed again)";
      EXPECT_EQ(opens.take(name), 0) << what << " (changed, listed again)";

      // Mended by its window: read and offered.
      ASSERT_TRUE(write_file_atomically(draft, valid));
      opens.take(name);
      EXPECT_EQ(only_name(list(checked)), "A") << what << " (mended)";
      EXPECT_EQ(opens.take(name), 1) << what << " (mended)";
    }
  }

  // Until its change time has settled, a broken draft is read at every listing.
  ASSERT_TRUE(write_file_atomically(draft, "["));
  const int64_t changed = stamp_of(draft).changed_ns;
  CheckedDrafts checked([&] { return changed; });
  OpenWatch opens(folder);
  for (int listing = 0; listing < 2; ++listing) {
    EXPECT_EQ(only_name(list(checked)), "unreadable 1");
    EXPECT_EQ(opens.take(name), 1) << "listing " << listing;
  }
}

TEST_F(CheckedDraftsTest, ADraftIsRememberedOnlyOnceItsChangeTimeHasSettled) {
  const FileStamp stamp = stamp_of(draft);
  int64_t now = stamp.changed_ns;
  CheckedDrafts checked([&] { return now; });
  EXPECT_EQ(only_name(list(checked)), "A");
  EXPECT_EQ(checked.verdict_of(draft, stamp), std::nullopt) << "changed just now: a change within the same tick would not show";

  now = stamp.changed_ns + kDraftSettleTimeNs - 1;
  checked.remember(draft, stamp, {"A"});
  EXPECT_EQ(checked.verdict_of(draft, stamp), std::nullopt);

  now = stamp.changed_ns + kDraftSettleTimeNs;
  checked.remember(draft, stamp, {"A"});
  EXPECT_EQ(checked.verdict_of(draft, stamp), DraftVerdict{"A"});
}

// The window's own draft is listed every few seconds while it has unsaved
// changes; what it wrote is never read back, even straight after the write,
// until something else changes the draft.
TEST_F(CheckedDraftsTest, ADraftThisProcessWroteIsNotReadBack) {
  int64_t now = 0;
  CheckedDrafts checked([&] { return now; });
  // Named apart from its text: the listing shows which of the two it took.
  ASSERT_TRUE(store_recovery_draft(draft, project_named("B"), "as written", checked));
  now = stamp_of(draft).changed_ns;
  EXPECT_EQ(only_name(list(checked)), "as written") << "straight after the write";
  now += 60 * kDraftSettleTimeNs;
  EXPECT_EQ(only_name(list(checked)), "as written") << "a minute on";

  // Another program's write is read, though this process wrote the draft before.
  ASSERT_TRUE(write_file_atomically(draft, project_named("C")));
  EXPECT_EQ(only_name(list(checked)), "C");
  ASSERT_TRUE(store_recovery_draft(draft, project_named("D"), "D again", checked));
  ASSERT_TRUE(delete_recovery_draft(draft));
  EXPECT_TRUE(list(checked).records.empty()) << "deleted by another window";
}

TEST_F(CheckedDraftsTest, OnlyTheExactStateAndPathAreBelieved) {
  CheckedDrafts checked(far_future_ns);
  const FileStamp stamp = stamp_of(draft);
  checked.remember(draft, stamp, {"A"});
  struct Case {
    const char* what;
    FileStamp (*alter)(FileStamp);
  };
  const Case cases[] = {
      {"another device", [](FileStamp s) { return ++s.device, s; }},
      {"another inode", [](FileStamp s) { return ++s.inode, s; }},
      {"another size", [](FileStamp s) { return ++s.size, s; }},
      {"another last-write time", [](FileStamp s) { return ++s.modified_ns, s; }},
      {"another change time", [](FileStamp s) { return ++s.changed_ns, s; }},
  };
  for (const Case& c : cases) EXPECT_EQ(checked.verdict_of(draft, c.alter(stamp)), std::nullopt) << c.what;
  EXPECT_EQ(checked.verdict_of(folder / (draft_id(2) + ".kadro"), stamp), std::nullopt) << "another path";
  checked.forget(draft);
  EXPECT_EQ(checked.verdict_of(draft, stamp), std::nullopt) << "forgotten";
}

TEST_F(CheckedDraftsTest, CandidatesWithoutAStampAreAlwaysRead) {
  CheckedDrafts checked(far_future_ns);
  checked.remember(draft, stamp_of(draft), {"remembered"});
  std::vector<RecoveryCandidate> candidates{{draft_id(1), 1, draft, std::nullopt}};
  const RecoveryList listed = list_recovery_records(std::move(candidates), checked);
  EXPECT_EQ(only_name(listed), "A");
}

}  // namespace
}  // namespace vintra
