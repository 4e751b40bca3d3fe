// The brand icon as every window's icon, at the sizes window managers ask for.
#include "host/host.h"
#include "host/main_thread.h"

namespace vintra::host {

// Makes the decoded brand icon GTK's default icon list, adding scaled square copies, then copies
// that list onto a labelled window on the main thread; before set_default_icon runs,
// sync_window_icon changes nothing.
void set_default_icon(const DecodedIcon& icon) {
  // Copied so the pixbuf owns its pixels; the destroy callback frees them with it.
  auto* pixels = static_cast<guchar*>(g_memdup2(icon.rgba.data(), icon.rgba.size()));
  GdkPixbuf* full = gdk_pixbuf_new_from_data(
      pixels, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon.width), static_cast<int>(icon.height),
      static_cast<int>(icon.width) * 4, [](guchar* data, gpointer) { g_free(data); }, nullptr);
  GList* sizes = nullptr;
  for (int side : {16, 24, 32, 48, 64, 128}) {
    sizes = g_list_append(sizes, gdk_pixbuf_scale_simple(full, side, side, GDK_INTERP_BILINEAR));
  }
  sizes = g_list_append(sizes, full);
  gtk_window_set_default_icon_list(sizes);
  // GTK keeps its own references, so ours are dropped here.
  g_list_free_full(sizes, g_object_unref);
}

void sync_window_icon(const std::string& label) {
  post_to_main([label] {
    HostWindow* window = the_host().find_label(label);
    // The window may have closed before the main thread ran this.
    if (window == nullptr) return;
    GList* icons = gtk_window_get_default_icon_list();
    if (icons == nullptr) return;
    gtk_window_set_icon_list(window->window, icons);
    // Only the list is freed; the icons stay GTK's.
    g_list_free(icons);
  });
}

}  // namespace vintra::host
