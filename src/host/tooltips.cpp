// Tooltips of our pages behave like those of GTK's own widgets: a press of a
// mouse button or a key puts them away until the pointer moves again. The web
// view learns which element lies under the pointer only from pointer motion
// and names its tooltip a moment later; after a click or a key that opened a
// dialog, or that changed what a button says (play turning into pause), that
// late answer is stale, and it would stand over the dialog's controls until
// the pointer moved.
#include "host/host.h"

namespace vintra::host {
namespace {

struct TooltipHold {
  bool held = false;
  // Where the pointer was last seen over the view, in the view's coordinates.
  double x = -1, y = -1;
};

gboolean on_press(GtkWidget*, GdkEvent* event, gpointer data) {
  auto* hold = static_cast<TooltipHold*>(data);
  hold->held = true;
  gdouble x = 0, y = 0;
  if (gdk_event_get_coords(event, &x, &y)) {
    hold->x = x;
    hold->y = y;
  }
  return FALSE;
}

gboolean on_motion(GtkWidget*, GdkEventMotion* event, gpointer data) {
  auto* hold = static_cast<TooltipHold*>(data);
  if (event->x != hold->x || event->y != hold->y) hold->held = false;
  hold->x = event->x;
  hold->y = event->y;
  return FALSE;
}

gboolean on_query_tooltip(GtkWidget* view, gint, gint, gboolean keyboard, GtkTooltip*, gpointer data) {
  if (keyboard || !static_cast<TooltipHold*>(data)->held) return FALSE;
  g_signal_stop_emission_by_name(view, "query-tooltip");
  return FALSE;
}

}  // namespace

void hold_tooltips_after_presses(WebKitWebView* view) {
  auto* hold = new TooltipHold;
  g_object_set_data_full(G_OBJECT(view), "vintra-tooltip-hold", hold,
                         [](gpointer data) { delete static_cast<TooltipHold*>(data); });
  g_signal_connect(view, "button-press-event", G_CALLBACK(on_press), hold);
  g_signal_connect(view, "key-press-event", G_CALLBACK(on_press), hold);
  g_signal_connect(view, "motion-notify-event", G_CALLBACK(on_motion), hold);
  g_signal_connect(view, "query-tooltip", G_CALLBACK(on_query_tooltip), hold);
}

}  // namespace vintra::host
