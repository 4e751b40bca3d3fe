// Native file dialogs. Each runs on the main thread while the blocking job
// that asked for it waits. Everything the dialogs decide is here, above the
// widgets; test builds stand in for the widgets alone.
#include <algorithm>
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

// The GTK widgets themselves: a native chooser (an in-process GTK dialog
// where no portal runs) and a modal question.
class GtkDialogWidgets final : public DialogWidgets {
 public:
  void choose(const ChooserRequest& request, std::function<void(ChooserAnswer)> answered) override {
    HostWindow* parent = the_host().find_label(request.window_label);
    GtkFileChooserNative* dialog =
        gtk_file_chooser_native_new(nullptr, parent ? parent->window : nullptr, request.action, nullptr, nullptr);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
    auto* shown = new Shown{{}, std::move(answered)};
    for (const FileFilter& filter : request.filters) {
      GtkFileFilter* gtk_filter = gtk_file_filter_new();
      gtk_file_filter_set_name(gtk_filter, filter.name.c_str());
      for (const std::string& extension : filter.extensions) {
        // "*" stands for every file, whatever its name.
        gtk_file_filter_add_pattern(gtk_filter, extension == "*" ? "*" : any_case_pattern(extension).c_str());
      }
      gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(dialog), gtk_filter);
      shown->filters.push_back(gtk_filter);
    }
    if (request.action == GTK_FILE_CHOOSER_ACTION_SAVE) {
      gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(dialog), TRUE);
      gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(dialog), request.proposed_name.c_str());
    }
    g_signal_connect(dialog, "response", G_CALLBACK(on_response), shown);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
  }

  // Answers once the question is gone, without running a loop of its own:
  // page calls and window events go on being handled in order meanwhile. A
  // question closed without an answer (or taken away with its window) is a no.
  void ask_replace(const std::string& window_label, const std::filesystem::path& path,
                   std::function<void(bool)> answered) override {
    struct Question {
      std::function<void(bool)> answered;
      bool replace = false;
    };
    HostWindow* parent = the_host().find_label(window_label);
    GtkWidget* question = gtk_message_dialog_new(
        parent ? parent->window : nullptr, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
        GTK_MESSAGE_QUESTION, GTK_BUTTONS_YES_NO, "“%s” already exists. Replace it?", path.filename().c_str());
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

 private:
  struct Shown {
    std::vector<GtkFileFilter*> filters;  // owned by the chooser
    std::function<void(ChooserAnswer)> answered;
  };

  static void on_response(GtkNativeDialog* dialog, int response, gpointer data) {
    std::unique_ptr<Shown> shown(static_cast<Shown*>(data));
    ChooserAnswer answer;
    if (response == GTK_RESPONSE_ACCEPT) {
      GFile* file = gtk_file_chooser_get_file(GTK_FILE_CHOOSER(dialog));
      char* path = file ? g_file_get_path(file) : nullptr;
      if (path != nullptr) answer.chosen = std::filesystem::path(path);
      g_free(path);
      if (file) g_object_unref(file);
      GtkFileFilter* selected = gtk_file_chooser_get_filter(GTK_FILE_CHOOSER(dialog));
      for (std::size_t i = 0; i < shown->filters.size(); ++i) {
        if (shown->filters[i] == selected) answer.filter = i;
      }
    }
    g_object_unref(dialog);
    shown->answered(std::move(answer));
  }
};

// One dialog as the user goes through it: the chooser, then, when the name
// chosen for a save is completed with the filter's extension and that names
// an existing file, our own question (the chooser confirmed only the name the
// user typed); after a no, the chooser again with the completed name.
struct DialogRun {
  DialogWidgets& widgets;
  ChooserRequest request;
  Done done;
};

void show_dialog(const std::shared_ptr<DialogRun>& run) {
  run->widgets.choose(run->request, [run](ChooserAnswer answer) {
    const std::vector<FileFilter>& filters = run->request.filters;
    if (!answer.chosen || run->request.action != GTK_FILE_CHOOSER_ACTION_SAVE || filters.empty()) {
      run->done(std::move(answer.chosen));
      return;
    }
    std::filesystem::path completed =
        with_filter_extension(*answer.chosen, filters[std::min(answer.filter, filters.size() - 1)]);
    std::error_code error;
    if (completed == *answer.chosen || !std::filesystem::exists(completed, error)) {
      run->done(std::move(completed));
      return;
    }
    run->widgets.ask_replace(run->request.window_label, completed, [run, completed](bool replace) {
      if (replace) {
        run->done(completed);
        return;
      }
      run->request.proposed_name = completed.filename().string();
      show_dialog(run);
    });
  });
}

class GtkDialogService final : public DialogService {
 public:
  explicit GtkDialogService(DialogWidgets& (*widgets)()) : widgets_(widgets) {}

  Chosen open_file(const std::string& window_label, const std::vector<FileFilter>& filters) override {
    return ask({GTK_FILE_CHOOSER_ACTION_OPEN, window_label, filters, ""});
  }

  Chosen save_file(const std::string& window_label, const std::vector<FileFilter>& filters,
                   const std::string& proposed_name) override {
    return ask({GTK_FILE_CHOOSER_ACTION_SAVE, window_label, filters, proposed_name});
  }

 private:
  Chosen ask(ChooserRequest request) {
    return wait_on_main<Chosen>([this, request = std::move(request)](Done done) mutable {
      show_dialog(std::make_shared<DialogRun>(DialogRun{widgets_(), std::move(request), std::move(done)}));
    }, std::nullopt);
  }

  DialogWidgets& (*widgets_)();
};

// The commands' widgets: the GTK ones, stood in for while a test script answers the dialogs.
DialogWidgets& command_widgets() { return test_dialog_widgets(gtk_dialog_widgets()); }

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

DialogWidgets& gtk_dialog_widgets() {
  static GtkDialogWidgets widgets;
  return widgets;
}

DialogService& native_dialogs() {
  static GtkDialogService service(gtk_dialog_widgets);
  return service;
}

DialogService& gtk_dialogs() {
  static GtkDialogService service(command_widgets);
  return service;
}

}  // namespace vintra::host
