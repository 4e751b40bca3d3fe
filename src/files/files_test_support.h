// Scripted dialogs, a scratch folder and a sample project for the tests of the file commands.
#pragma once

#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "files/project_text_samples.h"
#include "io/io_test_support.h"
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
