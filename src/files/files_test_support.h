// Scripted dialogs, a scratch folder and a sample project for the tests of the file commands.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "files/project_text_samples.h"
#include "app_state.h"
#include "lib/channel.h"
#include "lib/command_context.h"
#include "lib/services.h"

namespace vintra::testing_support {

struct DialogCall {
  bool save = false;
  std::string window;
  std::vector<FileFilter> filters;
  std::string proposed_name;  // as the dialog proposes it, extension included
};

// Answers dialogs from a queue (none: cancelled) and records each one asked for.
struct ScriptedDialogs final : DialogService {
  std::mutex lock;
  std::deque<std::optional<std::filesystem::path>> answers;
  std::vector<DialogCall> calls;

  std::optional<std::filesystem::path> next(DialogCall call) {
    std::lock_guard guard(lock);
    calls.push_back(std::move(call));
    if (answers.empty()) return std::nullopt;
    auto answer = answers.front();
    answers.pop_front();
    return answer;
  }
  std::optional<std::filesystem::path> open_file(const std::string& window,
                                                 const std::vector<FileFilter>& filters) override {
    return next({false, window, filters, ""});
  }
  std::optional<std::filesystem::path> save_file(const std::string& window, const std::vector<FileFilter>& filters,
                                                 const std::string& proposed_name) override {
    return next({true, window, filters, proposed_name});
  }
};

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

// A small valid project named Hero of the given size.
inline std::string hero_project(uint32_t width = 2, uint32_t height = 1) {
  SampleProject sample;
  sample.name = "Hero";
  sample.width = width;
  sample.height = height;
  return write_sample_project(sample);
}

// What a test of saving and opening starts from: a folder to write in, dialogs
// to answer and the project to save.
struct SaveScene {
  ScratchFolder folder;
  ScriptedDialogs dialogs;
  const std::string project = hero_project();
};

// A command called as the page calls it, with scripted dialogs and a folder
// to write in.
struct CommandScene {
  ScratchFolder folder;
  ScriptedDialogs dialogs;
  AppState state{std::nullopt};
  CommandContext context{&state, HostServices{&dialogs, nullptr, nullptr, {}}};

  using Task = Reply (*)(Request&, CommandContext&);

  Reply call(Task task, std::string json_arguments) {
    Request request;
    request.window_label = "main";
    request.body = std::move(json_arguments);
    return task(request, context);
  }
  Reply call_raw(Task task, std::string body, std::vector<std::pair<std::string, std::string>> headers) {
    Request request;
    request.window_label = "main";
    request.raw_body = true;
    request.body = std::move(body);
    request.headers = std::move(headers);
    return task(request, context);
  }
};

}  // namespace vintra::testing_support
