// Native file dialogs. Each runs on the main thread while the blocking job
// that asked for it waits.
#include <memory>

#include "host/host.h"
#include "host/main_thread.h"

namespace vintra::host {
namespace {

using Chosen = std::optional<std::filesystem::path>;
using Done = std::function<void(Chosen)>;

// GTK matches patterns case-sensitively: "png" becomes "*.[pP][nN][gG]".
std::string any_case_pattern(const std::string& extension) {
  std::string pattern = "*.";
  for (char c : extension) {
    if (g_ascii_isalpha(c)) {
      pattern += '[';
      pattern += g_ascii_tolower(c);
      pattern += g_ascii_toupper(c);
      pattern += ']';
    } else if (c == '*' || c == '?' || c == '[' || c == ']') {
      pattern += '[';
      pattern += c;
      pattern += ']';
    } else {
      pattern += c;
    }
  }
  return pattern;
}

struct ChooserRun {
  GtkFileChooserAction action;
  std::string window_label;
  std::vector<FileFilter> filters;
  std::vector<GtkFileFilter*> gtk_filters;
  Done done;
};

void show_chooser(std::unique_ptr<ChooserRun> run, const std::string& proposed_name);

// Asks whether to replace the file at `path` and calls `answered` with the
// answer once the question is gone, without running a loop of its own: page
// calls and window events go on being handled in order meanwhile. A question
// closed without an answer (or taken away with its window) counts as "no".
void ask_replace(GtkWindow* parent, const std::filesystem::path& path, std::function<void(bool)> answered) {
  struct Question {
    std::function<void(bool)> answered;
    bool replace = false;
  };
  GtkWidget* question =
      gtk_message_dialog_new(parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                             GTK_MESSAGE_QUESTION, GTK_BUTTONS_YES_NO, "“%s” already exists. Replace it?",
                             path.filename().c_str());
  auto* pending = new Question{std::move(answered)};
  g_signal_connect(question, "response", G_CALLBACK(+[](GtkDialog* dialog, int response, gpointer data) {
                     static_cast<Question*>(data)->replace = response == GTK_RESPONSE_YES;
                     gtk_widget_destroy(GTK_WIDGET(dialog));
                   }),
                   pending);
  g_signal_connect(question, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                     std::unique_ptr<Question> asked(static_cast<Question*>(data));
                     asked->answered(asked->replace);
                   }),
                   pending);
  gtk_widget_show(question);
}

void on_response(GtkNativeDialog* dialog, int response, gpointer data) {
  std::unique_ptr<ChooserRun> run(static_cast<ChooserRun*>(data));
  Chosen chosen;
  if (response == GTK_RESPONSE_ACCEPT) {
    GFile* file = gtk_file_chooser_get_file(GTK_FILE_CHOOSER(dialog));
    char* path = file ? g_file_get_path(file) : nullptr;
    if (path != nullptr) chosen = std::filesystem::path(path);
    g_free(path);
    if (file) g_object_unref(file);
  }
  if (chosen && run->action == GTK_FILE_CHOOSER_ACTION_SAVE && !run->filters.empty()) {
    GtkFileFilter* selected = gtk_file_chooser_get_filter(GTK_FILE_CHOOSER(dialog));
    std::size_t index = 0;
    for (std::size_t i = 0; i < run->gtk_filters.size(); ++i) {
      if (run->gtk_filters[i] == selected) index = i;
    }
    std::filesystem::path completed = with_filter_extension(*chosen, run->filters[index]);
    // The dialog confirmed the name the user typed; a name we completed needs its own confirmation.
    if (completed != *chosen && std::filesystem::exists(completed)) {
      g_object_unref(dialog);
      HostWindow* parent = the_host().find_label(run->window_label);
      ChooserRun* asking = run.release();
      ask_replace(parent ? parent->window : nullptr, completed, [asking, completed](bool replace) {
        std::unique_ptr<ChooserRun> resumed(asking);
        if (replace) {
          resumed->done(completed);
        } else {
          show_chooser(std::move(resumed), completed.filename().string());
        }
      });
      return;
    }
    chosen = completed;
  }
  g_object_unref(dialog);
  run->done(std::move(chosen));
}

void show_chooser(std::unique_ptr<ChooserRun> run, const std::string& proposed_name) {
  HostWindow* parent = the_host().find_label(run->window_label);
  GtkFileChooserNative* dialog =
      gtk_file_chooser_native_new(nullptr, parent ? parent->window : nullptr, run->action, nullptr, nullptr);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  run->gtk_filters.clear();
  for (const FileFilter& filter : run->filters) {
    GtkFileFilter* gtk_filter = gtk_file_filter_new();
    gtk_file_filter_set_name(gtk_filter, filter.name.c_str());
    for (const std::string& extension : filter.extensions) {
      // "*" stands for every file, whatever its name.
      gtk_file_filter_add_pattern(gtk_filter, extension == "*" ? "*" : any_case_pattern(extension).c_str());
    }
    gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(dialog), gtk_filter);
    run->gtk_filters.push_back(gtk_filter);
  }
  if (run->action == GTK_FILE_CHOOSER_ACTION_SAVE) {
    gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(dialog), TRUE);
    gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(dialog), proposed_name.c_str());
  }
  g_signal_connect(dialog, "response", G_CALLBACK(on_response), run.release());
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

class GtkDialogService final : public DialogService {
 public:
  Chosen open_file(const std::string& window_label, const std::vector<FileFilter>& filters) override {
    return ask(GTK_FILE_CHOOSER_ACTION_OPEN, window_label, filters, "");
  }

  Chosen save_file(const std::string& window_label, const std::vector<FileFilter>& filters,
                   const std::string& proposed_name) override {
    return ask(GTK_FILE_CHOOSER_ACTION_SAVE, window_label, filters, proposed_name);
  }

 private:
  static Chosen ask(GtkFileChooserAction action, const std::string& window_label,
                    const std::vector<FileFilter>& filters, const std::string& proposed) {
    return wait_on_main<Chosen>([=](Done done) {
      show_chooser(std::make_unique<ChooserRun>(ChooserRun{action, window_label, filters, {}, std::move(done)}),
                   proposed);
    }, std::nullopt);
  }
};

}  // namespace

std::filesystem::path with_filter_extension(const std::filesystem::path& chosen, const FileFilter& filter) {
  if (filter.extensions.empty()) return chosen;
  std::string extension = chosen.extension().string();
  if (!extension.empty()) {
    for (const std::string& allowed : filter.extensions) {
      if (g_ascii_strcasecmp(extension.c_str() + 1, allowed.c_str()) == 0) return chosen;
    }
  }
  std::filesystem::path completed = chosen;
  completed += "." + filter.extensions.front();
  return completed;
}

DialogService& native_dialogs() {
  static GtkDialogService service;
  return service;
}

DialogService& gtk_dialogs() { return test_dialogs(native_dialogs()); }

}  // namespace vintra::host
