// The system clipboard's image, read and written on the main thread.
//
// Images cross as PNG, the one image type every desktop program takes. What
// vintra copies is encoded once, off the main thread, before it gets here.
// Reading never blocks the main thread: GTK asks the clipboard's owner
// asynchronously, and a timeout on the main loop gives up on an owner that
// does not answer, which is then reported as busy.
#include <cstring>
#include <memory>

#include "host/host.h"
#include "host/main_thread.h"

namespace vintra::host {
namespace {

constexpr const char* kPngType = "image/png";
// How long the owner may take to list what it offers: a live program answers
// at once, so one that stays silent this long is hung or busy.
constexpr guint kOfferListTimeoutMs = 5'000;
// How long the owner may take to hand over the image once it said it has one:
// it may encode on request, and a large image arrives in pieces.
constexpr guint kImageTimeoutMs = 30'000;

GtkClipboard* system_clipboard() { return gtk_clipboard_get(GDK_SELECTION_CLIPBOARD); }

// One read in flight. It is answered once, by whichever comes first of GTK's
// callbacks and the timeout; the other finds it answered and does nothing.
// Each callback holds its own reference, so a late callback from GTK after
// the timeout gave up still finds it alive.
struct PendingRead {
  std::function<void(ClipboardRead)> done;
  guint timeout = 0;
  bool answered = false;

  void stop_timer() {
    if (timeout != 0) g_source_remove(timeout);
    timeout = 0;
  }

  void answer(ClipboardRead read) {
    if (answered) return;
    answered = true;
    stop_timer();
    done(std::move(read));
  }
};

using PendingRef = std::shared_ptr<PendingRead>;

PendingRef* hold(const PendingRef& pending) { return new PendingRef(pending); }

ClipboardRead failed_read(bool busy, std::string message) {
  ClipboardRead read;
  read.error = ClipboardError{busy, std::move(message)};
  return read;
}

void arm_timeout(const PendingRef& pending, guint milliseconds) {
  pending->stop_timer();
  pending->timeout = g_timeout_add_full(
      G_PRIORITY_DEFAULT, milliseconds,
      [](gpointer data) -> gboolean {
        PendingRead& read = **static_cast<PendingRef*>(data);
        read.timeout = 0;  // this source ends as it returns
        read.answer(failed_read(true, "The clipboard's owner did not answer"));
        return G_SOURCE_REMOVE;
      },
      hold(pending), [](gpointer data) { delete static_cast<PendingRef*>(data); });
}

void on_image(GtkClipboard*, GtkSelectionData* selection, gpointer data) {
  std::unique_ptr<PendingRef> pending(static_cast<PendingRef*>(data));
  if ((*pending)->answered) return;
  const gint length = selection != nullptr ? gtk_selection_data_get_length(selection) : -1;
  if (length < 0) {
    (*pending)->answer(failed_read(false, "The clipboard's owner did not hand over its image"));
    return;
  }
  ClipboardRead read;
  read.offer.kind = ClipboardOffer::Kind::Png;
  const guchar* bytes = gtk_selection_data_get_data(selection);
  read.offer.bytes.assign(bytes, bytes + length);
  (*pending)->answer(std::move(read));
}

void on_targets(GtkClipboard* clipboard, GdkAtom* targets, gint count, gpointer data) {
  std::unique_ptr<PendingRef> pending(static_cast<PendingRef*>(data));
  if ((*pending)->answered) return;
  bool png = false;
  std::string other_image;
  for (gint i = 0; targets != nullptr && i < count; ++i) {
    gchar* name = gdk_atom_name(targets[i]);
    if (std::strcmp(name, kPngType) == 0) png = true;
    else if (other_image.empty() && std::strncmp(name, "image/", 6) == 0) other_image = name;
    g_free(name);
  }
  if (png) {
    arm_timeout(*pending, kImageTimeoutMs);
    gtk_clipboard_request_contents(clipboard, gdk_atom_intern_static_string(kPngType), on_image,
                                   pending.release());
    return;
  }
  // No owner, or nothing the owner offers is an image.
  ClipboardRead read;
  if (!other_image.empty()) {
    read.offer.kind = ClipboardOffer::Kind::OtherImage;
    read.offer.type = std::move(other_image);
  }
  (*pending)->answer(std::move(read));
}

const GtkTargetEntry kPngTarget[] = {{const_cast<gchar*>(kPngType), 0, 0}};

class GtkClipboardService final : public ClipboardService {
 public:
  ClipboardRead read_image() override {
    return wait_on_main<ClipboardRead>(
        [](std::function<void(ClipboardRead)> done) {
          auto pending = std::make_shared<PendingRead>();
          pending->done = std::move(done);
          arm_timeout(pending, kOfferListTimeoutMs);
          gtk_clipboard_request_targets(system_clipboard(), on_targets, hold(pending));
        },
        failed_read(false, "The clipboard cannot be read from the main thread"));
  }

  std::optional<ClipboardError> write_png(std::string png) override {
    return run_on_main([png = std::move(png)]() mutable -> std::optional<ClipboardError> {
      auto* held = new std::string(std::move(png));
      GtkClipboard* clipboard = system_clipboard();
      const gboolean taken = gtk_clipboard_set_with_data(
          clipboard, kPngTarget, G_N_ELEMENTS(kPngTarget),
          [](GtkClipboard*, GtkSelectionData* selection, guint, gpointer data) {
            const auto* bytes = static_cast<const std::string*>(data);
            gtk_selection_data_set(selection, gdk_atom_intern_static_string(kPngType), 8,
                                   reinterpret_cast<const guchar*>(bytes->data()), static_cast<gint>(bytes->size()));
          },
          [](GtkClipboard*, gpointer data) { delete static_cast<std::string*>(data); }, held);
      if (!taken) {
        delete held;
        return ClipboardError{false, "The clipboard could not be taken"};
      }
      // Where a clipboard manager runs, GTK hands it the image as the main
      // loop ends, so it stays on the clipboard after we exit. (Storing again
      // by hand after that would ask the manager for what it now owns.)
      gtk_clipboard_set_can_store(clipboard, kPngTarget, G_N_ELEMENTS(kPngTarget));
      return std::nullopt;
    });
  }
};

}  // namespace

ClipboardService& gtk_clipboard() {
  static GtkClipboardService service;
  return service;
}

}  // namespace vintra::host
