/*
 * Tests the regular-file reader on real files in a scratch folder: whole reads at and around a
 * 16-byte limit, and refusal of a FIFO, devices, a socket, a folder and a link to the FIFO. It
 * also checks the system's error text, and piecewise reads that fail once a file grows past the
 * limit after it was opened.
 */
#include "io/regular_file.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <cstring>

#include "io/io_test_support.h"

namespace vintra {
namespace {

using testing_support::FifoWithWaitingWriter;
using testing_support::ScratchFolder;
using testing_support::write_file;

// Sixteen bytes is small enough that the cases can sit exactly at the limit and one byte past it.
constexpr FileSizeLimit kLimit{16, "too large"};

// A listening Unix socket bound at `path`, closed with the object.
class BoundSocket {
 public:
  explicit BoundSocket(const std::filesystem::path& path) : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The copy stops one byte short of the zero-filled path field, so the stored path always ends
    // in a zero byte.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    // Binding creates the socket file at the path; bound stays false if either the socket or the
    // bind failed.
    bound_ = fd_.is_open() && ::bind(fd_.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  bool bound() const { return bound_; }

 private:
  FileDescriptor fd_;
  bool bound_ = false;
};

TEST(RegularFile, ReadsAWholeFileWithinTheLimit) {
  ScratchFolder folder;
  struct Case {
    const char* what;
    std::string content;
    const char* error;
  };
  const Case cases[] = {
      {"empty", "", nullptr},
      {"short", "kadro", nullptr},
      {"exactly the limit", std::string(16, 'x'), nullptr},
      {"one byte over", std::string(17, 'x'), "too large"},
  };
  for (const Case& c : cases) {
    write_file(folder / "file", c.content);
    auto read = read_regular_file(folder / "file", kLimit, 100);
    if (c.error != nullptr) {
      ASSERT_FALSE(read.ok()) << c.what;
      EXPECT_EQ(read.error(), c.error) << c.what;
      continue;
    }
    ASSERT_TRUE(read.ok()) << c.what << ": " << read.error();
    EXPECT_EQ(*read, c.content) << c.what;
    // The 100 spare bytes asked for above must be room beyond the content, even for the empty
    // file.
    EXPECT_GE(read->capacity(), c.content.size() + 100) << c.what;
  }
}

// A FIFO, a device or a socket would hold a reader up for good, or hand it
// something that is not a file's content: each is refused before any read.
TEST(RegularFile, RefusesEverythingButARegularFile) {
  ScratchFolder folder;
  const std::string content = "kadro";
  FifoWithWaitingWriter fifo(folder / "fifo", content);
  ASSERT_TRUE(fifo.made());
  BoundSocket socket(folder / "socket");
  ASSERT_TRUE(socket.bound());
  std::filesystem::create_directory(folder / "folder");
  // open follows the final link by default, so this link is checked as the FIFO it points to.
  std::filesystem::create_symlink(folder / "fifo", folder / "link-to-fifo");

  for (const std::filesystem::path& path :
       {folder / "fifo", folder / "link-to-fifo", std::filesystem::path("/dev/null"),
        std::filesystem::path("/dev/zero"), folder / "socket", folder / "folder"}) {
    auto read = read_regular_file(path, kLimit);
    ASSERT_FALSE(read.ok()) << path;
    EXPECT_EQ(read.error(), kNotARegularFile) << path;
    auto opened = RegularFile::open(path, kLimit);
    ASSERT_FALSE(opened.ok()) << path;
    EXPECT_EQ(opened.error(), kNotARegularFile) << path;
  }
}

TEST(RegularFile, OtherFailuresAreTheSystemsText) {
  ScratchFolder folder;
  auto missing = read_regular_file(folder / "missing", kLimit);
  ASSERT_FALSE(missing.ok());
  // Failures other than a wrong file type pass the system's text through, with its errno number.
  EXPECT_EQ(missing.error(), "No such file or directory (os error 2)");
  write_file(folder / "file", "x");
  auto under_a_file = read_regular_file(folder / "file" / "inner", kLimit);
  ASSERT_FALSE(under_a_file.ok());
  EXPECT_EQ(under_a_file.error(), "Not a directory (os error 20)");
}

TEST(RegularFile, StreamsInPiecesAndStopsPastTheLimit) {
  ScratchFolder folder;
  write_file(folder / "file", "0123456789");
  auto file = RegularFile::open(folder / "file", kLimit);
  ASSERT_TRUE(file.ok()) << file.error();
  EXPECT_EQ(file->size(), 10u);
  // A 4-byte buffer over 10 bytes reads 4, 4 and then 2 bytes; the short third read is how the
  // loop knows it reached the end.
  char buffer[4];
  std::string seen;
  for (;;) {
    auto n = file->read(buffer, sizeof buffer);
    ASSERT_TRUE(n.ok()) << n.error();
    seen.append(buffer, *n);
    if (*n < sizeof buffer) break;
  }
  EXPECT_EQ(seen, "0123456789");

  // A file that grows past the limit after it was opened fails as it is read.
  write_file(folder / "growing", "0123");
  auto growing = RegularFile::open(folder / "growing", kLimit);
  ASSERT_TRUE(growing.ok());
  // The truncating rewrite keeps the same file, so the descriptor opened at 4 bytes now finds 40.
  // The read takes all 40, read_so_far passes 16, and the read fails.
  write_file(folder / "growing", std::string(40, 'x'));
  char large[64];
  auto over = growing->read(large, sizeof large);
  ASSERT_FALSE(over.ok());
  EXPECT_EQ(over.error(), "too large");
}

}  // namespace
}  // namespace vintra
