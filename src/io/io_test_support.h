// A scratch folder, whole-file reads and writes, and a FIFO with a writer
// waiting on it, for the tests of the file I/O and of every command that
// reads or writes files.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace vintra::testing_support {

class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vintra-files-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

inline void write_file(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A FIFO at `path` with a writer waiting to hand `content` to the first
// reader. A reader that opens it gets the content and then the end of it, so
// a reader that should have refused it is caught by its answer, not by
// hanging; the destructor lets the writer go whether or not anyone read.
class FifoWithWaitingWriter {
 public:
  FifoWithWaitingWriter(std::filesystem::path path, std::string content) : path_(std::move(path)) {
    made_ = ::mkfifo(path_.c_str(), 0600) == 0;
    if (!made_) return;
    writer_ = std::thread([this, content = std::move(content)] {
      const int fd = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
      if (fd < 0) return;
      for (size_t done = 0; done < content.size();) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
      }
      ::close(fd);
    });
  }
  ~FifoWithWaitingWriter() {
    if (!made_) return;
    // A reader that never blocks lets the writer's open return; what it then
    // writes fits the pipe's buffer.
    const int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    writer_.join();
    if (fd >= 0) ::close(fd);
  }
  bool made() const { return made_; }

 private:
  std::filesystem::path path_;
  bool made_ = false;
  std::thread writer_;
};

}  // namespace vintra::testing_support
