// The small interfaces through which command code reaches the machine: native
// file dialogs, the system clipboard, windows and the application's data
// folder. src/host implements them with GTK. Every call here may block and
// must be made from a blocking job, never from the main thread (the host
// marshals to the main thread itself).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vintra {

struct FileFilter {
  std::string name;                     // "PNG", "vintra", "Palette" ...
  std::vector<std::string> extensions;  // without dot, lower case: {"png"}
};

class DialogService {
 public:
  virtual ~DialogService() = default;
  // nullopt when the user cancels. `window_label` is the calling window, for transient parenting.
  virtual std::optional<std::filesystem::path> open_file(const std::string& window_label,
                                                         const std::vector<FileFilter>& filters) = 0;
  // Proposes `proposed_name` as given: the caller has appended its own extension or suffix.
  // Overwrite confirmation on; the selected filter's first extension is appended to a
  // chosen name that carries none of that filter's extensions.
  virtual std::optional<std::filesystem::path> save_file(const std::string& window_label,
                                                         const std::vector<FileFilter>& filters,
                                                         const std::string& proposed_name) = 0;
};

// What the system clipboard offers as an image. Programs put images there
// encoded; only PNG is taken, and it is decoded by the command, off the main
// thread and under the clipboard image limits, never by the host.
struct ClipboardOffer {
  enum class Kind {
    Nothing,     // empty, or only other kinds of content (text, files ...)
    Png,         // `bytes` holds the PNG as its owner gave it
    OtherImage,  // an image, but not as PNG: `type` names the first image type offered
  };
  Kind kind = Kind::Nothing;
  std::vector<uint8_t> bytes;
  std::string type;
};

// Failures of the clipboard service: `busy` when another program holds the
// clipboard and does not answer.
struct ClipboardError {
  bool busy = false;
  std::string message;
};

struct ClipboardRead {
  ClipboardOffer offer;
  std::optional<ClipboardError> error;  // set: `offer` means nothing
};

class ClipboardService {
 public:
  virtual ~ClipboardService() = default;
  virtual ClipboardRead read_image() = 0;
  // Puts an encoded PNG on the clipboard, replacing what it held. Where a
  // clipboard manager runs, the image is handed to it when the process ends.
  virtual std::optional<ClipboardError> write_png(std::string png) = 0;
};

class WindowService {
 public:
  virtual ~WindowService() = default;
  // Builds the preview window at the page for `session`, or points the open
  // one at that session when it shows another, then shows and focuses it.
  // Returns the host's error text on failure, nullopt on success.
  virtual std::optional<std::string> open_preview(const std::string& session) = 0;
  // Destroys the preview window, if there is one, without a close request.
  // Also callable on the main thread, where it acts at once.
  virtual void destroy_preview() = 0;
};

struct HostServices {
  DialogService* dialogs = nullptr;
  ClipboardService* clipboard = nullptr;
  WindowService* windows = nullptr;
  // The application's own data folder (created on demand by the host).
  std::filesystem::path app_data_dir;
};

}  // namespace vintra
