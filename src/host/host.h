// The GTK + WebKitGTK desktop host: the one place that knows the toolkit.
// Everything here runs on the main thread unless a function says otherwise.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lib/app_config.h"
#include "lib/command_context.h"
#include "lib/command_table.h"
#include "lib/startup.h"

namespace vintra::host {

struct HostWindow {
  std::string label;
  GtkWindow* window = nullptr;
  WebKitWebView* view = nullptr;
  WebKitUserContentManager* content = nullptr;
  // While the page listens, a close request goes to the page instead of closing.
  bool page_handles_close = false;
  // Test probes only: a view that may show a page from another origin.
  bool foreign_pages_allowed = false;
};

struct Host {
  AppContext context;
  std::filesystem::path data_dir;
  WebKitWebContext* web_context = nullptr;
  CommandTable command_table;
  CommandContext commands{};
  std::vector<std::unique_ptr<HostWindow>> windows;

  HostWindow* find_label(std::string_view label);
  HostWindow* find_view(WebKitWebView* view);
  HostWindow* find_content(WebKitUserContentManager* content);
  // The window of `view` when it is one of ours and shows a page of our own
  // origin; null otherwise. Every command and window operation asks this.
  HostWindow* trusted_sender(WebKitWebView* view);
};

Host& the_host();

// windows.cpp. A machine with a GPU has a DRM render node; without one, OpenGL
// is a software renderer the program is better off without.
bool gpu_render_node_present();
// `place`, when given, positions the window before it is shown.
HostWindow* open_window(const config::WindowConfig& config, const std::string& page,
                        void (*place)(GtkWindow*) = nullptr);

// navigation_policy.cpp
std::string page_address(std::string_view page);  // "app://localhost/<page>"
bool is_own_page(std::string_view uri);
// The view shows our own pages only and opens no windows.
void apply_navigation_policy(WebKitWebView* view);

// tooltips.cpp: a press of a button or a key puts the page's tooltips away until the pointer moves.
void hold_tooltips_after_presses(WebKitWebView* view);

// window_operations.cpp: the window's "window" message channel.
void connect_window_operations(HostWindow& window);
// Whether the window manager keeps the window above others now.
bool window_kept_above(GtkWindow* window);

// window_icons.cpp
void set_default_icon(const DecodedIcon& icon);
// Gives the window the default icon set as its own; the work happens on the
// main thread (at once when called there).
void sync_window_icon(const std::string& label);

// asset_scheme.cpp / ipc_scheme.cpp
void register_asset_scheme(WebKitWebContext* context);
void register_ipc_scheme(WebKitWebContext* context);
// The page of `view` has gone (or the view itself): the bodies it was sending
// in pieces are dropped, and pieces of that page still on their way refused.
void forget_body_pieces(WebKitWebView* view, bool view_gone);
// message_channel.cpp: the window's "ipc" message channel (JSON commands).
void connect_message_handlers(HostWindow& window);

// services. gtk_dialogs() is the one commands get: its widgets are stood in
// for while a test script answers the dialogs. native_dialogs() always shows
// the GTK widgets.
DialogService& native_dialogs();
DialogService& gtk_dialogs();
ClipboardService& gtk_clipboard();
WindowService& gtk_windows();

// Appends the chosen filter's first extension when the name carries none of
// that filter's extensions (any letter case).
std::filesystem::path with_filter_extension(const std::filesystem::path& chosen, const FileFilter& filter);

// dialogs.cpp: the GTK widgets the file dialogs show, below everything the
// dialogs decide (the proposed name, the filters, completing the extension,
// when to ask before replacing a file). Each is shown on the main thread and
// answers once, through its callback, without running a loop of its own.
struct ChooserRequest {
  GtkFileChooserAction action = GTK_FILE_CHOOSER_ACTION_OPEN;
  std::string window_label;  // the calling window, the chooser's parent
  std::vector<FileFilter> filters;
  std::string proposed_name;  // save choosers start with it
};
struct ChooserAnswer {
  std::optional<std::filesystem::path> chosen;  // nullopt: cancelled
  std::size_t filter = 0;                        // the filter selected when the user answered
};
class DialogWidgets {
 public:
  virtual ~DialogWidgets() = default;
  virtual void choose(const ChooserRequest& request, std::function<void(ChooserAnswer)> answered) = 0;
  // Whether to replace the file at `path`; a question closed without an answer is a no.
  virtual void ask_replace(const std::string& window_label, const std::filesystem::path& path,
                           std::function<void(bool)> answered) = 0;
};
DialogWidgets& gtk_dialog_widgets();

// Test builds only (no-ops otherwise).
std::optional<std::string> take_test_arguments(int& argc, char** argv);
void install_test_hooks(HostWindow& main_window);
// Called once the window's view exists.
void connect_test_handlers(HostWindow& window);
// The scripted stand-ins for the dialog widgets while a test script answers
// the dialogs; `real` otherwise.
DialogWidgets& test_dialog_widgets(DialogWidgets& real);
// The test builds' own commands, answered by the host itself.
void add_test_commands(CommandTable& table);

}  // namespace vintra::host
