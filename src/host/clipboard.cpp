// The system clipboard's image, read and written on the main thread.
#include <cstring>

#include "host/host.h"
#include "host/main_thread.h"

namespace vintra::host {
namespace {

struct ClipboardRead {
  std::optional<ClipboardImage> image;
  std::optional<ClipboardError> error;
};

ClipboardImage straight_rgba(GdkPixbuf* pixbuf) {
  ClipboardImage image;
  image.width = static_cast<uint32_t>(gdk_pixbuf_get_width(pixbuf));
  image.height = static_cast<uint32_t>(gdk_pixbuf_get_height(pixbuf));
  int channels = gdk_pixbuf_get_n_channels(pixbuf);
  int stride = gdk_pixbuf_get_rowstride(pixbuf);
  const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf);
  image.rgba.resize(static_cast<std::size_t>(image.width) * image.height * 4);
  for (uint32_t y = 0; y < image.height; ++y) {
    const guchar* row = pixels + static_cast<std::size_t>(y) * stride;
    uint8_t* out = image.rgba.data() + static_cast<std::size_t>(y) * image.width * 4;
    for (uint32_t x = 0; x < image.width; ++x) {
      out[x * 4 + 0] = row[x * channels + 0];
      out[x * 4 + 1] = row[x * channels + 1];
      out[x * 4 + 2] = row[x * channels + 2];
      out[x * 4 + 3] = channels == 4 ? row[x * channels + 3] : 255;
    }
  }
  return image;
}

class GtkClipboardService final : public ClipboardService {
 public:
  std::optional<ClipboardImage> read_image(std::optional<ClipboardError>& error) override {
    ClipboardRead read = wait_on_main<ClipboardRead>([](std::function<void(ClipboardRead)> done) {
      auto* pending = new std::function<void(ClipboardRead)>(std::move(done));
      gtk_clipboard_request_image(
          gtk_clipboard_get(GDK_SELECTION_CLIPBOARD),
          [](GtkClipboard*, GdkPixbuf* pixbuf, gpointer data) {
            std::unique_ptr<std::function<void(ClipboardRead)>> finish(
                static_cast<std::function<void(ClipboardRead)>*>(data));
            ClipboardRead result;
            if (pixbuf != nullptr) {
              if (gdk_pixbuf_get_bits_per_sample(pixbuf) == 8 && gdk_pixbuf_get_n_channels(pixbuf) >= 3) {
                result.image = straight_rgba(pixbuf);
              } else {
                result.error = ClipboardError{false, "Unsupported clipboard image format"};
              }
            }
            (*finish)(std::move(result));
          },
          pending);
    }, ClipboardRead{std::nullopt, ClipboardError{false, "The clipboard cannot be read from the main thread"}});
    error = std::move(read.error);
    return std::move(read.image);
  }

  std::optional<ClipboardError> write_image(const ClipboardImage& image) override {
    if (image.width == 0 || image.height == 0 || image.rgba.size() != std::size_t(image.width) * image.height * 4) {
      return ClipboardError{false, "Invalid clipboard image"};
    }
    return run_on_main([&]() -> std::optional<ClipboardError> {
      auto* pixels = static_cast<guchar*>(g_memdup2(image.rgba.data(), image.rgba.size()));
      GdkPixbuf* pixbuf = gdk_pixbuf_new_from_data(
          pixels, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(image.width), static_cast<int>(image.height),
          static_cast<int>(image.width) * 4, [](guchar* data, gpointer) { g_free(data); }, nullptr);
      gtk_clipboard_set_image(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), pixbuf);
      g_object_unref(pixbuf);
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
