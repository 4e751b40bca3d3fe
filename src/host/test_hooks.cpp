// What test builds add to the host: a page script run once the editor has
// loaded (its JSON result goes to stdout), scripted dialog answers, an echo
// command, and probes that look at the program from outside its pages.
#include "host/host.h"
#include "host/js_values.h"
#include "host/message_replies.h"

#ifdef VINTRA_TEST_HOOKS

#include <gdk/gdkx.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <thread>
#include <variant>
#include <vector>

#include "host/main_thread.h"
#include "lib/json_writer.h"

namespace vintra::host {
namespace {

constexpr std::string_view kEchoCommand = "test_echo";
constexpr std::string_view kSinkCommand = "test_sink";
constexpr std::string_view kSourceCommand = "test_source";
constexpr const char* kForeignOrigin = "http://foreign.test/";

std::string test_script;

constexpr const char* kPolicyProbeScript = R"(
  return await new Promise((resolve) => {
    let settled = false;
    const finish = (policy) => { if (!settled) { settled = true; resolve(policy); } };
    document.addEventListener("securitypolicyviolation", (event) => finish(event.originalPolicy));
    // In the document's own namespace, so an SVG image gets an SVG script.
    const script = document.createElementNS(document.documentElement.namespaceURI, "script");
    script.textContent = "document.documentElement.dataset.inlineRan = 'yes'";
    (document.head ?? document.documentElement).appendChild(script);
    // An allowed inline script runs as it is inserted: no policy. A refused one
    // is certain by now, and its report comes in a task of its own, which on a
    // loaded machine can take seconds: wait for it rather than guess a delay.
    if (document.documentElement.dataset.inlineRan === "yes") finish(null);
    else setTimeout(() => finish({ refusedWithoutReport: true }), 60000);
  });
)";

// ---- scripted dialog widgets ---------------------------------------------------

// Stands in for the GTK chooser and question while a test script answers the
// dialogs (until it asks for the real ones): everything above the widgets runs
// as in the real program. Answers come from the script's queue, in order: a
// path or a cancel for a chooser, a yes or a no for a question; a chooser with
// none left is cancelled and a question without a yes or no is a no. Used on
// the main thread only.
struct ScriptedWidgets final : DialogWidgets {
  // A path (the user chose it, in the first filter), a cancel, or the answer to a question.
  using Answer = std::variant<std::string, std::monostate, bool>;
  std::deque<Answer> answers;
  std::vector<std::string> log;  // JSON records of the dialogs shown
  bool real = false;             // the script asked for the real widgets

  void choose(const ChooserRequest& request, std::function<void(ChooserAnswer)> answered) override {
    JsonWriter record;
    record.begin_object()
        .key("kind")
        .string(request.action == GTK_FILE_CHOOSER_ACTION_SAVE ? "save" : "open")
        .key("window")
        .string(request.window_label)
        .key("filters")
        .begin_array();
    for (const FileFilter& filter : request.filters) {
      record.begin_object().key("name").string(filter.name).key("extensions").begin_array();
      for (const std::string& extension : filter.extensions) record.string(extension);
      record.end_array().end_object();
    }
    record.end_array();
    if (request.action == GTK_FILE_CHOOSER_ACTION_SAVE) record.key("proposedName").string(request.proposed_name);
    log.push_back(record.end_object().take());
    ChooserAnswer answer;
    if (!answers.empty()) {
      if (const auto* path = std::get_if<std::string>(&answers.front())) answer.chosen = std::filesystem::path(*path);
      answers.pop_front();
    }
    answered(std::move(answer));
  }

  void ask_replace(const std::string& window_label, const std::filesystem::path& path,
                   std::function<void(bool)> answered) override {
    JsonWriter record;
    record.begin_object().key("kind").string("replace").key("window").string(window_label).key("name").string(
        path.filename().string());
    log.push_back(record.end_object().take());
    bool replace = false;
    if (!answers.empty() && std::holds_alternative<bool>(answers.front())) {
      replace = std::get<bool>(answers.front());
      answers.pop_front();
    }
    answered(replace);
  }
};

ScriptedWidgets& scripted_widgets() {
  static ScriptedWidgets widgets;
  return widgets;
}

// ---- running scripts in pages -------------------------------------------------

using ScriptDone = std::function<void(std::string json, std::optional<std::string> error)>;

void run_script(WebKitWebView* view, const std::string& body, ScriptDone done) {
  auto* pending = new ScriptDone(std::move(done));
  webkit_web_view_call_async_javascript_function(
      view, body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<ScriptDone> finish(static_cast<ScriptDone*>(data));
        GError* error = nullptr;
        JSCValue* value =
            webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
        if (value == nullptr) {
          (*finish)("", std::string(error ? error->message : "script failed"));
          if (error) g_error_free(error);
          return;
        }
        char* json = jsc_value_is_undefined(value) ? g_strdup("null") : jsc_value_to_json(value, 0);
        (*finish)(json ? json : "null", std::nullopt);
        g_free(json);
        g_object_unref(value);
      },
      pending);
}

void finish_test(const std::string& line, int status) {
  std::fprintf(stdout, "%s\n", line.c_str());
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(status);
}

void on_main_loaded(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  static bool started = false;
  if (event != WEBKIT_LOAD_FINISHED || started) return;
  started = true;
  run_script(view, test_script, [](std::string json, std::optional<std::string> error) {
    // A case that destroys the editor's window ends with its page: the
    // program then ends by itself, through its own shutdown.
    if (error && the_host().find_label(config::kMainWindow.label) == nullptr) return;
    if (error) finish_test("{\"scriptError\":" + json_string(*error) + "}", 1);
    finish_test(json, 0);
  });
}

// ---- probes -------------------------------------------------------------------

// The SHA-256 of the bytes in base64, as the page policy writes digests.
std::string sha256_base64(const guchar* bytes, gsize length) {
  GChecksum* checksum = g_checksum_new(G_CHECKSUM_SHA256);
  g_checksum_update(checksum, bytes, static_cast<gssize>(length));
  guint8 digest[32];
  gsize digest_length = sizeof digest;
  g_checksum_get_digest(checksum, digest, &digest_length);
  g_checksum_free(checksum);
  char* encoded = g_base64_encode(digest, digest_length);
  std::string text = encoded;
  g_free(encoded);
  return text;
}

// Loads an address in a view of its own and reports the response as WebKit saw it.
// One view serves every probe (a web process per probe is slow); probes run one at a time.
void probe_asset(const std::string& uri, std::function<void(std::string)> done) {
  static GtkWidget* holder = nullptr;
  if (holder == nullptr) {
    holder = gtk_offscreen_window_new();
    gtk_container_add(GTK_CONTAINER(holder), GTK_WIDGET(WEBKIT_WEB_VIEW(
                                                 g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context",
                                                              the_host().web_context, nullptr))));
    gtk_widget_show_all(holder);
  }
  WebKitWebView* view = WEBKIT_WEB_VIEW(gtk_bin_get_child(GTK_BIN(holder)));
  struct Probe {
    GtkWidget* holder;
    std::function<void(std::string)> done;
    bool finished = false;
    gulong handler = 0;
  };
  auto* probe = new Probe{holder, std::move(done)};
  probe->handler = g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
                     auto* probe = static_cast<Probe*>(data);
                     if (event != WEBKIT_LOAD_FINISHED || probe->finished) return;
                     probe->finished = true;
                     WebKitWebResource* resource = webkit_web_view_get_main_resource(view);
                     webkit_web_resource_get_data(
                         resource, nullptr,
                         [](GObject* source, GAsyncResult* result, gpointer data) {
                           auto* probe = static_cast<Probe*>(data);
                           gsize length = 0;
                           guchar* bytes = webkit_web_resource_get_data_finish(WEBKIT_WEB_RESOURCE(source), result,
                                                                               &length, nullptr);
                           WebKitURIResponse* response = webkit_web_resource_get_response(WEBKIT_WEB_RESOURCE(source));
                           const char* type = webkit_uri_response_get_mime_type(response);
                           std::string json = "{\"status\":" + std::to_string(webkit_uri_response_get_status_code(response)) +
                                              ",\"contentType\":" + json_string(type ? type : "") +
                                              ",\"sha256\":" + json_string(sha256_base64(bytes, length)) +
                                              ",\"size\":" + std::to_string(length);
                           g_free(bytes);
                           // WebKit keeps a custom scheme's headers to itself; the policy it enforces
                           // shows in the report of a violation, provoked here with an inline script.
                           run_script(WEBKIT_WEB_VIEW(gtk_bin_get_child(GTK_BIN(probe->holder))), kPolicyProbeScript, [probe, json](std::string policy, std::optional<std::string>) {
                                        probe->done(json + ",\"policy\":" + (policy.empty() ? "null" : policy) + "}");
                                        g_signal_handler_disconnect(gtk_bin_get_child(GTK_BIN(probe->holder)),
                                                                    probe->handler);
                                        delete probe;
                                      });
                         },
                         probe);
                   }),
                   probe);
  webkit_web_view_load_uri(view, uri.c_str());
}

std::string asset_table_json() {
  const EmbeddedFrontEnd& front_end = the_host().context.front_end;
  std::string json = "[";
  for (const std::string& path : front_end.paths()) {
    std::string content = front_end.file_bytes(path).value_or("");
    if (json.size() > 1) json += ",";
    json += "{\"path\":" + json_string(path) + ",\"sha256\":" +
            json_string(sha256_base64(reinterpret_cast<const guchar*>(content.data()), content.size())) + "}";
  }
  return json + "]";
}

// A window of ours, labelled like the editor, showing a page of another origin.
void foreign_probe(const std::string& script, std::function<void(std::string, std::optional<std::string>)> done) {
  config::WindowConfig probe_config = config::kMainWindow;
  probe_config.title = "foreign probe";
  HostWindow* window = open_window(probe_config, "index.html");
  window->foreign_pages_allowed = true;
  webkit_web_view_stop_loading(window->view);
  gtk_window_move(window->window, 1400, 0);
  struct Probe {
    HostWindow* window;
    std::string script;
    std::function<void(std::string, std::optional<std::string>)> done;
    bool started = false;
  };
  auto* probe = new Probe{window, script, std::move(done)};
  g_signal_connect(window->view, "load-changed",
                   G_CALLBACK(+[](WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
                     auto* probe = static_cast<Probe*>(data);
                     if (event != WEBKIT_LOAD_FINISHED || probe->started) return;
                     const char* uri = webkit_web_view_get_uri(view);
                     if (uri == nullptr || std::string_view(uri).rfind(kForeignOrigin, 0) != 0) return;
                     probe->started = true;
                     run_script(view, probe->script, [probe](std::string json, std::optional<std::string> error) {
                       GtkWindow* gone = probe->window->window;
                       probe->done(std::move(json), std::move(error));
                       gtk_widget_destroy(GTK_WIDGET(gone));
                       delete probe;
                     });
                   }),
                   probe);
  webkit_web_view_load_html(window->view, "<!doctype html><title>foreign</title><p>foreign page</p>",
                            kForeignOrigin);
}

std::string window_properties(const std::string& label) {
  HostWindow* window = the_host().find_label(label);
  if (window == nullptr) return "";
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window->window));
  if (gdk_window == nullptr || !GDK_IS_X11_WINDOW(gdk_window)) return "";
  std::string id = std::to_string(gdk_x11_window_get_xid(gdk_window));
  gdk_display_sync(gdk_display_get_default());
  const char* argv[] = {"xprop", "-len", "1000000", "-id", id.c_str(), "_NET_WM_NAME", "WM_NORMAL_HINTS", "_NET_WM_STATE", "_NET_WM_ICON", nullptr};
  char* out = nullptr;
  g_spawn_sync(nullptr, const_cast<char**>(argv), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, &out, nullptr,
               nullptr, nullptr);
  std::string text = out ? out : "";
  g_free(out);
  return text;
}

// Drives the real file dialog as a user would: waits for it to show, reports
// how it was set up (and, when asked, how it looks on the screen), then
// cancels it or accepts a typed name in a folder. A question whether to
// replace a file is answered as told; a chooser shown again after "no" is
// reported and cancelled.
struct DialogDrive {
  std::string respond;  // "cancel" or "accept"
  std::string folder, name;
  std::string replace;  // "yes" or "no"
  bool shot = false;
  // For the shot: the chooser's draws since its list held the folder's files.
  GtkWidget* watched = nullptr;
  gulong draw_handler = 0;
  int draws = 0;
  // JSON, filled as the dialogs are seen.
  std::string report, question, again;
  enum class Stage { Chooser, Answer, Question, Again, Done } stage = Stage::Chooser;
  int waited = 0;
  guint timer = 0;
};

std::string describe_chooser(GtkWidget* dialog) {
  GtkWindow* parent = gtk_window_get_transient_for(GTK_WINDOW(dialog));
  std::string parent_label;
  for (auto& open : the_host().windows) {
    if (open->window == parent) parent_label = open->label;
  }
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  std::string json = "{\"transientFor\":" + json_string(parent_label) +
                     ",\"modal\":" + (gtk_window_get_modal(GTK_WINDOW(dialog)) ? "true" : "false") +
                     ",\"overwriteConfirmation\":" +
                     (gtk_file_chooser_get_do_overwrite_confirmation(chooser) ? "true" : "false");
  if (gtk_file_chooser_get_action(chooser) == GTK_FILE_CHOOSER_ACTION_SAVE) {
    char* name = gtk_file_chooser_get_current_name(chooser);
    json += ",\"currentName\":" + json_string(name ? name : "");
    g_free(name);
  }
  // Each filter as the chooser holds it: its name and its file name patterns.
  json += ",\"filters\":[";
  GSList* filters = gtk_file_chooser_list_filters(chooser);
  for (GSList* item = filters; item != nullptr; item = item->next) {
    GVariant* variant = g_variant_ref_sink(gtk_file_filter_to_gvariant(GTK_FILE_FILTER(item->data)));
    const char* name = nullptr;
    GVariantIter* rules = nullptr;
    g_variant_get(variant, "(&sa(us))", &name, &rules);
    json += std::string(item == filters ? "" : ",") + "{\"name\":" + json_string(name) + ",\"patterns\":[";
    guint32 kind = 0;
    const char* rule = nullptr;
    bool first = true;
    while (g_variant_iter_loop(rules, "(u&s)", &kind, &rule)) {
      if (kind != 0) continue;  // a media type, not a pattern
      json += (first ? "" : ",") + json_string(rule);
      first = false;
    }
    json += "]}";
    g_variant_iter_free(rules);
    g_variant_unref(variant);
  }
  g_slist_free(filters);
  GtkFileFilter* selected = gtk_file_chooser_get_filter(chooser);
  const char* selected_name = selected ? gtk_file_filter_get_name(selected) : nullptr;
  return json + "],\"selectedFilter\":" + (selected_name ? json_string(selected_name) : std::string("null")) + "}";
}

GtkWidget* visible_toplevel(GType type) {
  GtkWidget* found = nullptr;
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* item = toplevels; item != nullptr; item = item->next) {
    if (G_TYPE_CHECK_INSTANCE_TYPE(item->data, type) && gtk_widget_get_visible(GTK_WIDGET(item->data))) {
      found = GTK_WIDGET(item->data);
    }
  }
  g_list_free(toplevels);
  return found;
}

// What the screen shows where the window is, as the X server holds it (one
// read of the root window's pixels): its place and size, how many colours it
// has and the share of light and of dark pixels. A window that does not paint
// shows one flat colour. VINTRA_TEST_SHOT_DIR keeps the picture as <name>.png.
std::string screen_look(GtkWidget* window, const std::string& name = "dialog") {
  GdkWindow* gdk_window = gtk_widget_get_window(window);
  if (gdk_window == nullptr) return "null";
  gdk_display_sync(gdk_display_get_default());
  GdkRectangle frame{};
  gdk_window_get_frame_extents(gdk_window, &frame);
  GdkPixbuf* shot = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), frame.x, frame.y, frame.width,
                                               frame.height);
  if (shot == nullptr) return "null";
  const int width = gdk_pixbuf_get_width(shot), height = gdk_pixbuf_get_height(shot);
  const int channels = gdk_pixbuf_get_n_channels(shot), stride = gdk_pixbuf_get_rowstride(shot);
  const guchar* pixels = gdk_pixbuf_read_pixels(shot);
  std::vector<bool> seen(1 << 24);
  std::size_t colours = 0, light = 0, dark = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const guchar* p = pixels + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) * channels;
      const unsigned rgb = (unsigned(p[0]) << 16) | (unsigned(p[1]) << 8) | p[2];
      if (!seen[rgb]) {
        seen[rgb] = true;
        ++colours;
      }
      const int luma = (p[0] * 299 + p[1] * 587 + p[2] * 114) / 1000;
      light += luma >= 200;
      dark += luma < 80;
    }
  }
  if (const char* keep = g_getenv("VINTRA_TEST_SHOT_DIR")) {
    std::string path = std::string(keep) + "/" + name + ".png";
    gdk_pixbuf_save(shot, path.c_str(), "png", nullptr, nullptr);
  }
  g_object_unref(shot);
  const double area = static_cast<double>(width) * height;
  return "{\"x\":" + std::to_string(frame.x) + ",\"y\":" + std::to_string(frame.y) +
         ",\"width\":" + std::to_string(width) + ",\"height\":" + std::to_string(height) +
         ",\"colours\":" + std::to_string(colours) + ",\"light\":" + std::to_string(light / area) +
         ",\"dark\":" + std::to_string(dark / area) + "}";
}

// The most rows any list view inside `widget` shows (the chooser's file list).
int listed_files(GtkWidget* widget) {
  int most = 0;
  if (GTK_IS_TREE_VIEW(widget)) {
    GtkTreeModel* model = gtk_tree_view_get_model(GTK_TREE_VIEW(widget));
    if (model != nullptr) most = gtk_tree_model_iter_n_children(model, nullptr);
  }
  if (GTK_IS_CONTAINER(widget)) {
    gtk_container_forall(
        GTK_CONTAINER(widget),
        [](GtkWidget* child, gpointer data) { *static_cast<int*>(data) = std::max(*static_cast<int*>(data), listed_files(child)); },
        &most);
  }
  return most;
}

// The dialogs are answered from a source of their own: a dialog that ran a
// loop of its own inside its answer would otherwise hold up this timer too.
// A chooser's name is typed again right before the answer: the chooser
// completes a name that begins an existing file's name as the folder loads.
void answer_later(GtkWidget* dialog, int response, std::string name = "") {
  struct Answer {
    GtkWidget* dialog;
    int response;
    std::string name;
  };
  g_idle_add(
      [](gpointer data) {
        std::unique_ptr<Answer> answer(static_cast<Answer*>(data));
        if (!answer->name.empty()) gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(answer->dialog), answer->name.c_str());
        gtk_dialog_response(GTK_DIALOG(answer->dialog), answer->response);
        g_object_unref(answer->dialog);
        return G_SOURCE_REMOVE;
      },
      new Answer{GTK_WIDGET(g_object_ref(dialog)), response, std::move(name)});
}

gboolean drive_dialog(gpointer data) {
  using Stage = DialogDrive::Stage;
  auto* drive = static_cast<DialogDrive*>(data);
  GtkWidget* chooser = visible_toplevel(GTK_TYPE_FILE_CHOOSER_DIALOG);
  GtkWidget* question = visible_toplevel(GTK_TYPE_MESSAGE_DIALOG);
  bool keep = ++drive->waited < 400;
  switch (drive->stage) {
    case Stage::Chooser:
      if (chooser == nullptr) break;
      drive->report = describe_chooser(chooser);
      if (drive->respond == "accept") {
        gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), drive->folder.c_str());
        gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(chooser), drive->name.c_str());
      }
      // The chooser ignores an answer given while it still loads the folder.
      drive->waited = 0;
      drive->stage = Stage::Answer;
      break;
    case Stage::Answer:
      if (drive->waited < 10) break;
      if (drive->shot) {
        // The shot shows the chooser as drawn with its file list filled: the
        // list first holds the folder's files, then the chooser draws again.
        if (drive->watched == nullptr) {
          if (listed_files(chooser) < 1) break;
          drive->watched = chooser;
          drive->draw_handler = g_signal_connect_after(
              chooser, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t*, gpointer data) -> gboolean {
                ++static_cast<DialogDrive*>(data)->draws;
                return FALSE;
              }),
              drive);
          gtk_widget_queue_draw(chooser);
          break;
        }
        if (drive->draws == 0) break;
        g_signal_handler_disconnect(drive->watched, drive->draw_handler);
        drive->report.pop_back();
        drive->report += ",\"screen\":" + screen_look(chooser) + "}";
      }
      if (drive->respond == "accept") {
        answer_later(chooser, GTK_RESPONSE_ACCEPT, drive->name);
      } else {
        answer_later(chooser, GTK_RESPONSE_CANCEL);
      }
      drive->waited = 0;
      drive->stage = drive->replace.empty() ? Stage::Done : Stage::Question;
      break;
    case Stage::Question:
      if (question == nullptr) break;
      {
        char* text = nullptr;
        g_object_get(question, "text", &text, nullptr);
        // Inside a loop run from another source's callback the depth is above one.
        drive->question = "{\"text\":" + json_string(text ? text : "") +
                          ",\"nestedLoop\":" + (g_main_depth() > 1 ? "true" : "false") + "}";
        g_free(text);
      }
      answer_later(question, drive->replace == "yes" ? GTK_RESPONSE_YES : GTK_RESPONSE_NO);
      drive->waited = 0;
      drive->stage = drive->replace == "yes" ? Stage::Done : Stage::Again;
      break;
    case Stage::Again:
      if (chooser == nullptr || question != nullptr) break;
      if (drive->again.empty()) {
        drive->again = describe_chooser(chooser);
        drive->waited = 0;
        break;
      }
      if (drive->waited < 10) break;
      answer_later(chooser, GTK_RESPONSE_CANCEL);
      drive->stage = Stage::Done;
      break;
    case Stage::Done:
      keep = false;
      break;
  }
  if (!keep) drive->timer = 0;
  return keep ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

// Waits for the next real file chooser to show, then reports how it is set
// up and cancels it (a cancel is taken at once, even while the chooser still
// loads its folder). Answers null when none shows within a minute.
struct ChooserWatch {
  WebKitScriptMessageReply* reply = nullptr;
  std::string label;
  int waited = 0;
};

gboolean watch_chooser(gpointer data) {
  auto* watch = static_cast<ChooserWatch*>(data);
  GtkWidget* chooser = visible_toplevel(GTK_TYPE_FILE_CHOOSER_DIALOG);
  if (chooser == nullptr || !gtk_widget_get_mapped(chooser)) {
    if (++watch->waited < 1200) return G_SOURCE_CONTINUE;
    return_reply_later(watch->reply, watch->label, Reply::json("null"));
    delete watch;
    return G_SOURCE_REMOVE;
  }
  std::string report = describe_chooser(chooser);
  answer_later(chooser, GTK_RESPONSE_CANCEL);
  return_reply_later(watch->reply, watch->label, Reply::json(report));
  delete watch;
  return G_SOURCE_REMOVE;
}

// The host process's resident memory now and at its peak, in KiB, as the
// kernel counts it: cases check that refused input was never decoded.
std::string process_memory_json() {
  gchar* status = nullptr;
  if (!g_file_get_contents("/proc/self/status", &status, nullptr, nullptr)) return "null";
  auto field = [status](const char* name) -> std::string {
    const char* at = std::strstr(status, name);
    return at ? std::to_string(std::strtoull(at + std::strlen(name), nullptr, 10)) : "null";
  };
  std::string json = "{\"residentKiB\":" + field("VmRSS:") + ",\"peakKiB\":" + field("VmHWM:") + "}";
  g_free(status);
  return json;
}

// When the process started, as milliseconds since the epoch: the kernel
// counts the start in clock ticks since boot, so this is as exact as a tick.
std::string process_start_json() {
  gchar* stat = nullptr;
  if (!g_file_get_contents("/proc/self/stat", &stat, nullptr, nullptr)) return "null";
  // The command name in parentheses may hold spaces; the start time is the 22nd field.
  const char* at = std::strrchr(stat, ')');
  for (int field = 2; at != nullptr && field < 22; ++field) at = std::strchr(at + 1, ' ');
  const double ticks = at ? std::strtod(at + 1, nullptr) : 0;
  g_free(stat);
  timespec boot{};
  clock_gettime(CLOCK_BOOTTIME, &boot);
  const double age_ms = (boot.tv_sec + boot.tv_nsec / 1e9 - ticks / static_cast<double>(sysconf(_SC_CLK_TCK))) * 1000;
  return "{\"epochMs\":" + std::to_string(g_get_real_time() / 1000.0 - age_ms) + "}";
}

// Another program's use of the clipboard: xclip reads the clipboard as
// `target` into the file at `path` ("out"), or offers that file's bytes as
// `target` ("in"; xclip then serves them from the background). Answers
// xclip's exit status and, for "out", what it read (base64). Blocks: call it off the main thread, which must stay
// free to answer xclip while vintra owns the clipboard.
std::string run_xclip(const std::string& mode, const std::string& target, const std::string& path) {
  const bool out = mode == "out";
  const char* argv[] = {"xclip", "-selection", "clipboard", "-t", target.c_str(), out ? "-o" : "-i",
                        out ? nullptr : path.c_str(), nullptr};
  int output = out ? open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644) : -1;
  if (out && output < 0) return "{\"status\":-1}";
  const auto flags = static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD |
                                              G_SPAWN_STDERR_TO_DEV_NULL | (out ? 0 : G_SPAWN_STDOUT_TO_DEV_NULL));
  GPid pid = 0;
  int status = -1;
  if (g_spawn_async_with_fds(nullptr, const_cast<char**>(argv), nullptr, flags, nullptr, nullptr, &pid, -1, output, -1,
                             nullptr)) {
    waitpid(pid, &status, 0);
    g_spawn_close_pid(pid);
  }
  if (output >= 0) close(output);
  std::string json = "{\"status\":" + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  gchar* bytes = nullptr;
  gsize length = 0;
  if (out && g_file_get_contents(path.c_str(), &bytes, &length, nullptr)) {
    gchar* encoded = g_base64_encode(reinterpret_cast<const guchar*>(bytes), length);
    json += ",\"base64\":" + json_string(encoded);
    g_free(encoded);
    g_free(bytes);
  }
  return json + "}";
}

// Where a point of a window's page lies on the screen, once the window shows.
std::optional<std::pair<int, int>> screen_point(HostWindow& target, double x, double y) {
  GdkWindow* shown = gtk_widget_get_window(GTK_WIDGET(target.view));
  if (shown == nullptr) return std::nullopt;
  gint origin_x = 0, origin_y = 0;
  gdk_window_get_origin(shown, &origin_x, &origin_y);
  if (!gtk_widget_get_has_window(GTK_WIDGET(target.view))) {
    GtkAllocation place;
    gtk_widget_get_allocation(GTK_WIDGET(target.view), &place);
    origin_x += place.x;
    origin_y += place.y;
  }
  return std::make_pair(origin_x + static_cast<int>(x), origin_y + static_cast<int>(y));
}

// The real pointer moved to a point of the screen and, with `click`, a press
// and release of the first mouse button there, through the X server's test
// extension: the page gets the whole sequence a user's hand gives, each event
// in a task of its own, and GTK sees where the pointer rests (its tooltips).
int run_pointer(int x, int y, bool click) {
  std::string at_x = std::to_string(x), at_y = std::to_string(y);
  const char* argv[] = {"xdotool", "mousemove", "--sync", at_x.c_str(), at_y.c_str(), click ? "click" : nullptr, "1", nullptr};
  int status = -1;
  if (!g_spawn_sync(nullptr, const_cast<char**>(argv), nullptr,
                    static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL),
                    nullptr, nullptr, nullptr, nullptr, &status, nullptr)) {
    return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A key pressed and released on a window as the window system delivers it:
// the events enter GTK's queue, so they go through all of GTK's key handling
// (accelerators, mnemonics, key bindings) before the web view sees them. `key`
// is a GDK key name ("w", "Z", "bracketright"); `modifiers` names "control"
// and "shift" in any order.
bool press_key(HostWindow& target, const std::string& key, const std::string& modifiers) {
  const guint keyval = gdk_keyval_from_name(key.c_str());
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(target.window));
  GdkDisplay* display = gdk_display_get_default();
  GdkKeymapKey* entries = nullptr;
  gint count = 0;
  if (keyval == GDK_KEY_VoidSymbol || gdk_window == nullptr ||
      !gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), keyval, &entries, &count)) {
    return false;
  }
  const guint16 keycode = static_cast<guint16>(entries[0].keycode);
  g_free(entries);
  // Without a window manager nothing gives the window the keyboard; a user would have clicked into it.
  gtk_window_present(target.window);
  gtk_widget_grab_focus(GTK_WIDGET(target.view));
  const auto state = static_cast<GdkModifierType>((modifiers.find("control") != std::string::npos ? GDK_CONTROL_MASK : 0) |
                                                  (modifiers.find("shift") != std::string::npos ? GDK_SHIFT_MASK : 0));
  GdkDevice* keyboard = gdk_seat_get_keyboard(gdk_display_get_default_seat(display));
  for (GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
    GdkEvent* event = gdk_event_new(type);
    event->key.window = GDK_WINDOW(g_object_ref(gdk_window));
    event->key.time = GDK_CURRENT_TIME;
    event->key.state = state;
    event->key.keyval = keyval;
    event->key.hardware_keycode = keycode;
    gdk_event_set_device(event, keyboard);
    gdk_event_put(event);
    gdk_event_free(event);
  }
  return true;
}

// A pointer event on the window's web view as the window system delivers it,
// through GTK's event handling: "move", "down" or "up" at (x, y) in the view's
// own coordinates, with the left button held from "down" until "up".
bool put_pointer(HostWindow& target, const std::string& type, double x, double y) {
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(target.view));
  if (gdk_window == nullptr || (type != "move" && type != "down" && type != "up")) return false;
  static bool held = false;
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default()));
  gint origin_x = 0;
  gint origin_y = 0;
  gdk_window_get_origin(gdk_window, &origin_x, &origin_y);
  // A real time stamp, increasing like the window system's, in milliseconds.
  const auto time = static_cast<guint32>(g_get_monotonic_time() / 1000);
  GdkEvent* event = gdk_event_new(type == "move" ? GDK_MOTION_NOTIFY : type == "down" ? GDK_BUTTON_PRESS : GDK_BUTTON_RELEASE);
  const auto state = static_cast<GdkModifierType>(held ? GDK_BUTTON1_MASK : 0);
  if (type == "move") {
    event->motion.window = GDK_WINDOW(g_object_ref(gdk_window));
    event->motion.time = time;
    event->motion.x = x;
    event->motion.y = y;
    event->motion.x_root = origin_x + x;
    event->motion.y_root = origin_y + y;
    event->motion.state = state;
  } else {
    event->button.window = GDK_WINDOW(g_object_ref(gdk_window));
    event->button.time = time;
    event->button.x = x;
    event->button.y = y;
    event->button.x_root = origin_x + x;
    event->button.y_root = origin_y + y;
    event->button.state = state;
    event->button.button = 1;
    held = type == "down";
  }
  gdk_event_set_device(event, pointer);
  gdk_event_put(event);
  gdk_event_free(event);
  return true;
}

// A drag or a hover along a path, one event per tick of a timer as a mouse
// would send them, whatever the page is doing meanwhile.
struct PointerPath {
  std::string label;
  std::vector<std::pair<double, double>> points;
  bool drag = false;
  std::size_t next = 0;
  WebKitScriptMessageReply* reply = nullptr;
};

gboolean step_pointer_path(gpointer data) {
  auto* path = static_cast<PointerPath*>(data);
  HostWindow* target = the_host().find_label(path->label);
  const bool last = path->next + 1 >= path->points.size();
  if (target != nullptr && !path->points.empty()) {
    auto [x, y] = path->points[path->next];
    if (path->drag && path->next == 0) put_pointer(*target, "down", x, y);
    put_pointer(*target, "move", x, y);
    if (path->drag && last) put_pointer(*target, "up", x, y);
  }
  if (target != nullptr && !last) {
    ++path->next;
    return G_SOURCE_CONTINUE;
  }
  return_reply_later(path->reply, path->label, Reply::json(target != nullptr ? "true" : "false"));
  delete path;
  return G_SOURCE_REMOVE;
}

// ---- window size and place ----------------------------------------------------

// What a user's drag of the window's edge or of its title bar does: the page
// area of the window `label` (default "main") becomes `width` x `height`, and
// the top left corner of its frame goes to `x`, `y` on the screen, each pair
// when given. The window manager may still refuse; the page sees a new size
// in a resize event of its own.
bool place_window(Host& host, JSCValue* message) {
  HostWindow* target = host.find_label(string_property(message, "label").value_or("main"));
  if (target == nullptr) return false;
  const auto width = number_property(message, "width"), height = number_property(message, "height");
  const auto x = number_property(message, "x"), y = number_property(message, "y");
  if (width && height && *width >= 1 && *height >= 1) {
    gtk_window_resize(target->window, static_cast<int>(*width), static_cast<int>(*height));
  }
  if (x && y) gtk_window_move(target->window, static_cast<int>(*x), static_cast<int>(*y));
  return true;
}

// A turn of the mouse wheel over the window's web view as the window system
// delivers it: `clicks` notches "up" or "down" at `x`, `y` of the page, with
// Shift held when `shift` is true.
bool put_wheel(Host& host, JSCValue* message) {
  HostWindow* target = host.find_label(string_property(message, "label").value_or("main"));
  GdkWindow* gdk_window = target ? gtk_widget_get_window(GTK_WIDGET(target->view)) : nullptr;
  const std::string direction = string_property(message, "direction").value_or("");
  if (gdk_window == nullptr || (direction != "up" && direction != "down")) return false;
  const double x = number_property(message, "x").value_or(0), y = number_property(message, "y").value_or(0);
  gint origin_x = 0, origin_y = 0;
  gdk_window_get_origin(gdk_window, &origin_x, &origin_y);
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default()));
  const int clicks = static_cast<int>(number_property(message, "clicks").value_or(1));
  for (int i = 0; i < clicks; ++i) {
    GdkEvent* event = gdk_event_new(GDK_SCROLL);
    event->scroll.window = GDK_WINDOW(g_object_ref(gdk_window));
    event->scroll.time = static_cast<guint32>(g_get_monotonic_time() / 1000);
    event->scroll.x = x;
    event->scroll.y = y;
    event->scroll.x_root = origin_x + x;
    event->scroll.y_root = origin_y + y;
    event->scroll.direction = direction == "up" ? GDK_SCROLL_UP : GDK_SCROLL_DOWN;
    event->scroll.state = static_cast<GdkModifierType>(bool_property(message, "shift").value_or(false) ? GDK_SHIFT_MASK : 0);
    gdk_event_set_device(event, pointer);
    gdk_event_put(event);
    gdk_event_free(event);
  }
  return true;
}

// The text of the tooltip GTK shows now, as JSON (null when none shows).
std::string shown_tooltip_json() {
  std::optional<std::string> text;
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* item = toplevels; item != nullptr; item = item->next) {
    GtkWidget* window = GTK_WIDGET(item->data);
    if (!gtk_widget_get_mapped(window) || std::string_view(G_OBJECT_TYPE_NAME(window)) != "GtkTooltipWindow") continue;
    std::string shown;
    // The first label inside the tooltip window holds its text.
    std::function<void(GtkWidget*)> find_label = [&](GtkWidget* widget) {
      if (!shown.empty()) return;
      if (GTK_IS_LABEL(widget)) shown = gtk_label_get_text(GTK_LABEL(widget));
      if (GTK_IS_CONTAINER(widget)) {
        GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
        for (GList* child = children; child != nullptr; child = child->next) find_label(GTK_WIDGET(child->data));
        g_list_free(children);
      }
    };
    find_label(window);
    text = shown;
  }
  g_list_free(toplevels);
  return text ? json_string(*text) : "null";
}

// ---- the page's test channel --------------------------------------------------


void reply_json(WebKitScriptMessageReply* reply, JSCContext* context, const std::string& json) {
  return_reply_now(reply, context, Reply::json(json));
}

gboolean on_test_message(WebKitUserContentManager* content, JSCValue* message, WebKitScriptMessageReply* reply,
                         gpointer) {
  Host& host = the_host();
  HostWindow* window = host.find_content(content);
  if (window == nullptr || host.trusted_sender(window->view) != window || !jsc_value_is_object(message)) {
    webkit_script_message_reply_return_error_message(reply, "refused");
    return TRUE;
  }
  std::string operation = string_property(message, "operation").value_or("");
  JSCContext* context = jsc_value_get_context(message);
  if (operation == "queueDialogAnswers") {
    JSCValue* answers = jsc_value_object_get_property(message, "answers");
    for (int i = 0; jsc_value_is_array(answers); ++i) {
      JSCValue* item = jsc_value_object_get_property_at_index(answers, static_cast<guint>(i));
      if (jsc_value_is_undefined(item)) {
        g_object_unref(item);
        break;
      }
      if (jsc_value_is_string(item)) {
        char* raw = jsc_value_to_string(item);
        scripted_widgets().answers.emplace_back(std::string(raw));
        g_free(raw);
      } else if (jsc_value_is_boolean(item)) {
        scripted_widgets().answers.emplace_back(jsc_value_to_boolean(item) != FALSE);
      } else {
        scripted_widgets().answers.emplace_back(std::monostate{});
      }
      g_object_unref(item);
    }
    g_object_unref(answers);
    reply_json(reply, context, "null");
  } else if (operation == "dialogLog") {
    std::string json = "[";
    for (const std::string& record : scripted_widgets().log) json += (json.size() > 1 ? "," : "") + record;
    reply_json(reply, context, json + "]");
  } else if (operation == "cancelNextChooser") {
    g_timeout_add(50, watch_chooser, new ChooserWatch{webkit_script_message_reply_ref(reply), window->label});
  } else if (operation == "realDialogs") {
    scripted_widgets().real = bool_property(message, "on").value_or(true);
    reply_json(reply, context, "null");
  } else if (operation == "windowProperties") {
    reply_json(reply, context, json_string(window_properties(string_property(message, "label").value_or(""))));
  } else if (operation == "windowLabels") {
    std::string json = "[";
    for (auto& open : host.windows) json += (json.size() > 1 ? "," : "") + json_string(open->label);
    reply_json(reply, context, json + "]");
  } else if (operation == "openPreview") {
    auto failure = gtk_windows().open_preview(string_property(message, "session").value_or(""));
    reply_json(reply, context, failure ? json_string(*failure) : "null");
  } else if (operation == "xclip") {
    WebKitScriptMessageReply* held = webkit_script_message_reply_ref(reply);
    std::thread([held, label = window->label, mode = string_property(message, "mode").value_or(""),
                 target = string_property(message, "target").value_or("image/png"),
                 path = string_property(message, "path").value_or("")] {
      std::string json = run_xclip(mode, target, path);
      post_to_main([held, label, json] { return_reply_later(held, label, Reply::json(json)); });
    }).detach();
  } else if (operation == "pointerClick" || operation == "pointerHover") {
    // x and y are page coordinates (CSS pixels from the top left of the window's page).
    HostWindow* target = host.find_label(string_property(message, "label").value_or(""));
    auto at = target ? screen_point(*target, number_property(message, "x").value_or(0),
                                    number_property(message, "y").value_or(0))
                     : std::nullopt;
    if (!at) {
      reply_json(reply, context, "{\"status\":-1}");
    } else {
      WebKitScriptMessageReply* held = webkit_script_message_reply_ref(reply);
      std::thread([held, label = window->label, at, click = operation == "pointerClick"] {
        std::string json = "{\"status\":" + std::to_string(run_pointer(at->first, at->second, click)) + "}";
        post_to_main([held, label, json] { return_reply_later(held, label, Reply::json(json)); });
      }).detach();
    }
  } else if (operation == "pressKey") {
    HostWindow* target = host.find_label(string_property(message, "label").value_or("main"));
    const bool pressed = target != nullptr && press_key(*target, string_property(message, "key").value_or(""),
                                                         string_property(message, "modifiers").value_or(""));
    reply_json(reply, context, pressed ? "true" : "false");
  } else if (operation == "pointer") {
    HostWindow* target = host.find_label(string_property(message, "label").value_or("main"));
    const bool put = target != nullptr && put_pointer(*target, string_property(message, "type").value_or(""),
                                                      number_property(message, "x").value_or(0),
                                                      number_property(message, "y").value_or(0));
    reply_json(reply, context, put ? "true" : "false");
  } else if (operation == "pointerPath") {
    auto* path = new PointerPath;
    path->label = string_property(message, "label").value_or("main");
    path->drag = bool_property(message, "drag").value_or(false);
    JSCValue* points = jsc_value_object_get_property(message, "points");
    for (guint i = 0; jsc_value_is_array(points); i += 2) {
      JSCValue* x = jsc_value_object_get_property_at_index(points, i);
      JSCValue* y = jsc_value_object_get_property_at_index(points, i + 1);
      const bool pair = jsc_value_is_number(x) && jsc_value_is_number(y);
      if (pair) path->points.emplace_back(jsc_value_to_double(x), jsc_value_to_double(y));
      g_object_unref(x);
      g_object_unref(y);
      if (!pair) break;
    }
    g_object_unref(points);
    path->reply = webkit_script_message_reply_ref(reply);
    const double interval = number_property(message, "intervalMs").value_or(8);
    g_timeout_add(static_cast<guint>(std::max(1.0, interval)), step_pointer_path, path);
  } else if (operation == "processStart") {
    reply_json(reply, context, process_start_json());
  } else if (operation == "processMemory") {
    reply_json(reply, context, process_memory_json());
  } else if (operation == "realSaveDialog") {
    auto* drive = new DialogDrive;
    drive->respond = string_property(message, "respond").value_or("cancel");
    drive->folder = string_property(message, "folder").value_or("");
    drive->name = string_property(message, "name").value_or("");
    drive->replace = string_property(message, "replace").value_or("");
    drive->shot = bool_property(message, "shot").value_or(false);
    drive->timer = g_timeout_add(50, drive_dialog, drive);
    WebKitScriptMessageReply* held = webkit_script_message_reply_ref(reply);
    std::string label = window->label;
    std::thread([held, drive, label] {
      auto chosen = native_dialogs().save_file(label, {{"PNG", {"png"}}, {"vintra", {"vintra"}}}, "Sprite 1.png");
      std::string path = chosen ? chosen->string() : "";
      post_to_main([held, drive, label, path, chosen = chosen.has_value()] {
        if (drive->timer != 0) g_source_remove(drive->timer);
        auto or_null = [](const std::string& json) { return json.empty() ? std::string("null") : json; };
        return_reply_later(held, label,
                           Reply::json("{\"dialog\":" + or_null(drive->report) + ",\"question\":" +
                                       or_null(drive->question) + ",\"again\":" + or_null(drive->again) +
                                       ",\"chosen\":" + (chosen ? json_string(path) : "null") + "}"));
        delete drive;
      });
    }).detach();
  } else if (operation == "windowState") {
    // Where a window is and how it shows: active (has the focus), kept above, and its screen look.
    HostWindow* target = host.find_label(string_property(message, "label").value_or(""));
    if (target == nullptr) {
      reply_json(reply, context, "null");
    } else {
      const bool above = window_kept_above(target->window);
      reply_json(reply, context,
                 std::string("{\"active\":") + (gtk_window_is_active(target->window) ? "true" : "false") +
                     ",\"above\":" + (above ? "true" : "false") +
                     ",\"screen\":" +
                     screen_look(GTK_WIDGET(target->window), string_property(message, "shot").value_or(target->label)) + "}");
    }
  } else if (operation == "placeWindow") {
    reply_json(reply, context, place_window(host, message) ? "true" : "false");
  } else if (operation == "wheel") {
    reply_json(reply, context, put_wheel(host, message) ? "true" : "false");
  } else if (operation == "tooltip") {
    reply_json(reply, context, shown_tooltip_json());
  } else if (operation == "presentWindow") {
    // What a click on the window does under a window manager: raise it and give it the focus.
    HostWindow* target = host.find_label(string_property(message, "label").value_or(""));
    if (target != nullptr) gtk_window_present(target->window);
    reply_json(reply, context, target ? "true" : "false");
  } else if (operation == "requestClose") {
    // What the window manager does when the user clicks the close button.
    HostWindow* target = host.find_label(string_property(message, "label").value_or(""));
    if (target != nullptr) gtk_window_close(target->window);
    reply_json(reply, context, target ? "true" : "false");
  } else if (operation == "assetTable") {
    reply_json(reply, context, asset_table_json());
  } else if (operation == "probeAsset" || operation == "evalIn" || operation == "foreignProbe") {
    WebKitScriptMessageReply* held = webkit_script_message_reply_ref(reply);
    auto answer = [held, label = window->label](std::string json, std::optional<std::string> error) {
      return_reply_later(held, label, error ? Reply::failure(*error) : Reply::json(json));
    };
    if (operation == "probeAsset") {
      probe_asset(string_property(message, "uri").value_or(""), [answer](std::string json) { answer(json, std::nullopt); });
    } else if (operation == "foreignProbe") {
      foreign_probe(string_property(message, "script").value_or("return null"), answer);
    } else {
      HostWindow* target = host.find_label(string_property(message, "label").value_or(""));
      if (target == nullptr) {
        answer("", std::string("no such window"));
      } else {
        run_script(target->view, string_property(message, "script").value_or("return null"), answer);
      }
    }
  } else {
    webkit_script_message_reply_return_error_message(reply, "unknown test operation");
  }
  return TRUE;
}

gboolean on_watchdog(gpointer) {
  finish_test("{\"scriptError\":\"timed out\"}", 2);
  return G_SOURCE_REMOVE;
}

}  // namespace

std::optional<std::string> take_test_arguments(int& argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string_view(argv[i]) != "--test-script") continue;
    char* text = nullptr;
    GError* error = nullptr;
    if (!g_file_get_contents(argv[i + 1], &text, nullptr, &error)) {
      std::string message = error->message;
      g_error_free(error);
      return message;
    }
    test_script = text;
    g_free(text);
    for (int j = i; j + 2 <= argc; ++j) argv[j] = argv[j + 2];
    argc -= 2;
    return std::nullopt;
  }
  return std::nullopt;
}

void install_test_hooks(HostWindow& main_window) {
  if (test_script.empty()) return;
  g_signal_connect(main_window.view, "load-changed", G_CALLBACK(on_main_loaded), nullptr);
  const char* limit = g_getenv("VINTRA_TEST_TIMEOUT");
  g_timeout_add_seconds(limit ? static_cast<guint>(std::atoi(limit)) : 120, on_watchdog, nullptr);
}

void connect_test_handlers(HostWindow& window) {
  webkit_settings_set_enable_developer_extras(webkit_web_view_get_settings(window.view), TRUE);
  webkit_user_content_manager_register_script_message_handler_with_reply(window.content, "vintraTest", nullptr);
  g_signal_connect(window.content, "script-message-with-reply-received::vintraTest", G_CALLBACK(on_test_message),
                   nullptr);
}

DialogWidgets& test_dialog_widgets(DialogWidgets& real) {
  // A test build started by hand shows the real dialogs.
  if (test_script.empty() || scripted_widgets().real) return real;
  return scripted_widgets();
}

void add_test_commands(CommandTable& table) {
  // For measuring one direction at a time: the sink answers the body's length,
  // the source answers as many bytes as its body names.
  table.add_extra(std::string(kSinkCommand), [](Request& request, CommandContext&) {
    return Reply::json(std::to_string(request.body.size()));
  });
  table.add_extra(std::string(kSourceCommand), [](Request& request, CommandContext&) {
    std::size_t size = std::strtoull(request.body.c_str(), nullptr, 10);
    return Reply::bytes(std::string(std::min<std::size_t>(size, 256u << 20), '\x5a'));
  });
  table.add_extra(std::string(kEchoCommand), [](Request& request, CommandContext&) {
    // Framed like the open commands: a little-endian length, a JSON header, the body.
    std::string header = "{\"raw\":" + std::string(request.raw_body ? "true" : "false") +
                         ",\"window\":" + json_string(request.window_label) + ",\"headers\":[";
    for (std::size_t i = 0; i < request.headers.size(); ++i) {
      const auto& [name, value] = request.headers[i];
      std::string hex;
      for (unsigned char c : value) {
        char pair[3];
        g_snprintf(pair, sizeof pair, "%02x", c);
        hex += pair;
      }
      auto text = request.header_text(name);
      header += (i ? "," : "") + std::string("{\"name\":") + json_string(name) + ",\"hex\":\"" + hex +
                "\",\"text\":" + (text ? json_string(std::string(*text)) : "null") + "}";
    }
    header += "]}";
    std::string framed(4, '\0');
    for (int i = 0; i < 4; ++i) framed[i] = static_cast<char>((header.size() >> (8 * i)) & 0xFF);
    framed += header;
    framed += request.body;
    return Reply::bytes(std::move(framed));
  });
}

}  // namespace vintra::host

#else

namespace vintra::host {

std::optional<std::string> take_test_arguments(int&, char**) { return std::nullopt; }
void install_test_hooks(HostWindow&) {}
void connect_test_handlers(HostWindow&) {}
DialogWidgets& test_dialog_widgets(DialogWidgets& real) { return real; }
void add_test_commands(CommandTable&) {}

}  // namespace vintra::host

#endif
