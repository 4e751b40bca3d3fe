/*
 * Checks write_file_atomically from the outside. Each test gets its own folder from mkdtemp,
 * writes through the function, and then inspects the content, permission bits, links and hidden
 * names left in that folder. The leftovers helper stands for "temporary files remain", because
 * every temporary name begins with a dot and the tests make no other dot file. Failing cases check
 * both the exact error text and an empty leftovers list. killed_while_writing runs a write in a
 * forked child, so the parent can look at what a real interruption leaves.
 */
#include "io/atomic_write.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vintra {
namespace {

namespace fs = std::filesystem;

class AtomicWrite : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the trailing six X characters in place, so the string must be writable and
    // end in them; on success pattern holds the path of the created folder.
    std::string pattern = (fs::temp_directory_path() / "vintra-atomic-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    // Adding the owner's permissions back first lets remove_all enter and delete the folder even
    // if its mode was reduced; errors go into ignored, so cleanup never throws.
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(dir_, ignored);
  }

  static std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static void put(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
  // Temporary files are hidden; the tests make no other hidden file.
  static std::vector<std::string> leftovers(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
      const std::string name = entry.path().filename().string();
      // directory_iterator skips "." and "..", and an entry's file name is never empty, so front()
      // is valid and any dot here is a real hidden file.
      if (name.front() == '.') names.push_back(name);
    }
    return names;
  }
  // Writes `size` bytes to `destination` in a child process that the system
  // kills once the file passes a few KiB (SIGXFSZ), as a kill in the middle
  // of a save would; answers what the write left in the folder.
  std::vector<std::string> killed_while_writing(const fs::path& destination, size_t size) {
    const pid_t child = ::fork();
    if (child == 0) {
      // The zero core limit keeps the expected signal from dumping core. The 4096-byte file size
      // limit is passed by the write, and with SIGXFSZ at its default action the child is killed
      // instead of write failing. The _exit below runs only if no signal came, and then the
      // parent's check fails.
      const rlimit no_core{0, 0}, small_files{4096, 4096};
      ::setrlimit(RLIMIT_CORE, &no_core);
      ::setrlimit(RLIMIT_FSIZE, &small_files);
      ::signal(SIGXFSZ, SIG_DFL);
      (void)write_file_atomically(destination, std::string(size, 'x'));
      ::_exit(0);
    }
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    // A normal exit would mean the write ended before reaching the limit, and the leftover check
    // after it would then prove nothing.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "status " << status;
    return leftovers(destination.parent_path());
  }
  static unsigned mode_of(const fs::path& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    // The mask keeps only the permission bits, including setuid, setgid and sticky. A failed stat
    // leaves st zeroed, so a missing file reads as mode 0.
    return st.st_mode & 07777;
  }

  fs::path dir_;
};

TEST_F(AtomicWrite, RefusesDestinationsWithoutAFolderBeforeTouchingTheDisk) {
  // After trailing slashes are stripped, each of these has no folder, so split refuses it before
  // any system call.
  for (const char* destination : {"", "/", "//"}) {
    auto result = write_file_atomically(destination, std::string_view("x"));
    ASSERT_FALSE(result.ok()) << destination;
    EXPECT_EQ(result.error(), "Invalid destination") << destination;
  }
}

TEST_F(AtomicWrite, FailuresLeaveNothingBehind) {
  struct Case {
    const char* label;
    fs::path destination;
    std::string expected;
  };
  // A bare name has an empty folder, which realpath refuses with ENOENT before any temporary file
  // exists. "." and ".." are refused only after the temporary file is made, so an empty leftovers
  // list shows that the guard deleted it.
  const Case cases[] = {
      {"missing folder", dir_ / "missing" / "a.png", "No such file or directory (os error 2)"},
      {"bare file name has the empty folder", "a.png", "No such file or directory (os error 2)"},
      {"final ..", dir_ / "..", "Invalid destination filename"},
      {"final .", dir_ / ".", "Invalid destination filename"},
  };
  for (const Case& c : cases) {
    auto result = write_file_atomically(c.destination, std::string_view("content"));
    ASSERT_FALSE(result.ok()) << c.label;
    EXPECT_EQ(result.error(), c.expected) << c.label;
    EXPECT_TRUE(leftovers(dir_).empty()) << c.label;
  }
  EXPECT_FALSE(fs::exists(dir_ / "missing"));
}

TEST_F(AtomicWrite, WritesNewFilesIncludingEmptyOnes) {
  // An empty content skips the write loop, but the file still appears because the temporary file
  // is created and renamed anyway.
  ASSERT_TRUE(write_file_atomically(dir_ / "empty.vintra", std::string_view()).ok());
  EXPECT_TRUE(fs::is_regular_file(dir_ / "empty.vintra"));
  EXPECT_EQ(fs::file_size(dir_ / "empty.vintra"), 0u);

  const std::vector<uint8_t> bytes = {0, 1, 2, 255};
  // Zero and 255 among the bytes show that no text handling touches the content.
  ASSERT_TRUE(write_file_atomically(dir_ / "bytes.bin", bytes).ok());
  EXPECT_EQ(read(dir_ / "bytes.bin"), std::string("\0\1\2\xFF", 4));
  EXPECT_TRUE(leftovers(dir_).empty());
}

TEST_F(AtomicWrite, NewFileGetsTheUsualModeNotAPrivateOne) {
  // With umask 022, the 0666 used to create the temporary file gives 0644. The old mask is
  // restored before any assertion can return early.
  const mode_t old_mask = ::umask(022);
  auto result = write_file_atomically(dir_ / "new.png", std::string_view("png"));
  ::umask(old_mask);
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(mode_of(dir_ / "new.png"), 0644u);
}

TEST_F(AtomicWrite, ReplacingAFileKeepsItsPermissionBits) {
  // fchmod copies each mode onto the temporary file before the rename. Each round replaces the
  // same file again, and put refreshes its content first.
  for (const unsigned mode : {0644u, 0640u, 0600u}) {
    const fs::path target = dir_ / "project.vintra";
    put(target, "old");
    ASSERT_EQ(::chmod(target.c_str(), mode), 0);
    auto result = write_file_atomically(target, std::string_view("new content"));
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(read(target), "new content");
    EXPECT_EQ(mode_of(target), mode);
    EXPECT_TRUE(leftovers(dir_).empty());
  }
}

TEST_F(AtomicWrite, ReadOnlyDestinationKeepsItsOldContent) {
  const fs::path target = dir_ / "locked.gif";
  put(target, "old");
  // 0444 makes is_read_only refuse even though the folder would allow the rename. This holds for
  // root too, since no write bit is set.
  ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
  auto result = write_file_atomically(target, std::string_view("new"));
  ASSERT_FALSE(result.ok());
  // The error text comes from the EACCES that is_read_only reports, not from renameat.
  EXPECT_EQ(result.error(), "failed to persist temporary file: Permission denied (os error 13)");
  EXPECT_EQ(read(target), "old");
  EXPECT_TRUE(leftovers(dir_).empty());
}

TEST_F(AtomicWrite, SymbolicLinkDestinationIsWrittenThroughToItsTarget) {
  fs::create_directory(dir_ / "real");
  const fs::path target = dir_ / "real" / "sheet.zip";
  put(target, "old");
  ::chmod(target.c_str(), 0640);
  // A relative link target is resolved against the link's folder, so both the temporary file and
  // the result land in real; that is why both folders are checked for leftovers.
  fs::create_symlink("real/sheet.zip", dir_ / "link.zip");

  auto result = write_file_atomically(dir_ / "link.zip", std::string_view("new"));
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_TRUE(fs::is_symlink(dir_ / "link.zip"));
  EXPECT_EQ(read(target), "new");
  // The mode is kept because the existing file is looked up at the resolved path, not at the link.
  EXPECT_EQ(mode_of(target), 0640u);
  EXPECT_TRUE(leftovers(dir_).empty());
  EXPECT_TRUE(leftovers(dir_ / "real").empty());
}

TEST_F(AtomicWrite, DanglingLinkCreatesItsTarget) {
  // follow_links stops at the first path lstat cannot see, so the missing target is created beside
  // the link and the link itself stays.
  fs::create_symlink("made.txt", dir_ / "dangling");
  auto result = write_file_atomically(dir_ / "dangling", std::string_view("made"));
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_TRUE(fs::is_symlink(dir_ / "dangling"));
  EXPECT_EQ(read(dir_ / "made.txt"), "made");
}

TEST_F(AtomicWrite, FolderReachedThroughALinkReceivesTheFile) {
  fs::create_directory(dir_ / "real");
  fs::create_directory_symlink("real", dir_ / "alias");
  // realpath resolves alias before the folder is opened, so the temporary file and the rename are
  // both inside real.
  auto result = write_file_atomically(dir_ / "alias" / "out.c", std::string_view("int x;"));
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(read(dir_ / "real" / "out.c"), "int x;");
  EXPECT_TRUE(fs::is_symlink(dir_ / "alias"));
}

TEST_F(AtomicWrite, DestinationThatIsAFolderFailsAndKeepsIt) {
  fs::create_directory(dir_ / "taken");
  // A folder is not a regular file, so no mode is copied and the read-only check is skipped.
  // renameat then refuses to put a file over a folder, and only the prefix is compared because the
  // system text varies.
  auto result = write_file_atomically(dir_ / "taken", std::string_view("x"));
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().rfind("failed to persist temporary file: ", 0), 0u) << result.error();
  EXPECT_TRUE(fs::is_directory(dir_ / "taken"));
  EXPECT_TRUE(leftovers(dir_).empty());
}

// Whatever the target is called, the file a kill leaves behind is ".tmp" and
// six letters or digits.
TEST_F(AtomicWrite, AFileLeftByAKillDuringAWriteIsATmpName) {
  // A short name, a name of 255 bytes, and a name with non-ASCII bytes; the temporary name does
  // not depend on any of them.
  const std::string names[] = {"sprite.png", std::string(255, 'n'), "\xE5\x83\x8F\xE7\xB4\xA0.vintra"};
  for (const std::string& name : names) {
    fs::create_directory(dir_ / "kill");
    // 1 << 16 is 65536 bytes, far past the 4096-byte limit, so the kill comes inside the write
    // loop, after the temporary file exists and before the rename.
    const auto left = killed_while_writing(dir_ / "kill" / name, 1 << 16);
    ASSERT_EQ(left.size(), 1u) << name;
    const std::string& temporary = left[0];
    // Four characters of ".tmp" plus six generated ones make 10.
    ASSERT_EQ(temporary.size(), 10u) << temporary;
    EXPECT_EQ(temporary.substr(0, 4), ".tmp") << temporary;
    for (const char c : temporary.substr(4)) {
      EXPECT_TRUE((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) << temporary;
    }
    // Removing the folder makes the next round start empty, so exactly one leftover is expected
    // again.
    fs::remove_all(dir_ / "kill");
  }
}

TEST_F(AtomicWrite, TargetsOfTheLongestNameAreWrittenAndReplaced) {
  // 255 bytes is the usual longest name component. The temporary name is only 10 bytes, so making
  // it works at this limit, and the second round checks replacing.
  const fs::path target = dir_ / std::string(255, 'n');
  for (const char* content : {"first", "second"}) {
    auto result = write_file_atomically(target, std::string_view(content));
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(read(target), content);
    EXPECT_TRUE(leftovers(dir_).empty());
  }
}

}  // namespace
}  // namespace vintra
