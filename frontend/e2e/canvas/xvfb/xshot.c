/*
 * Test tool for the Xvfb screenshot of the canvas: moves the X pointer, then
 * writes the screen with the current cursor image composited at the pointer
 * (X screenshots leave the cursor out) as a binary PPM.
 * Usage: xshot <x> <y> <out.ppm>
 */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

/* Exits with 2 on wrong usage, and with 1 when the display, the screen image or the output file
   cannot be opened. The cursor is optional, so a server without XFixes still gives a capture, only
   without the cursor. */
int main(int argc, char **argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: xshot x y out.ppm\n");
    return 2;
  }
  Display *display = XOpenDisplay(NULL);
  if (!display) {
    fprintf(stderr, "no display\n");
    return 1;
  }
  Window root = DefaultRootWindow(display);
  XWarpPointer(display, None, root, 0, 0, 0, 0, atoi(argv[1]), atoi(argv[2]));
  /* XSync flushes the warp and waits for the server to handle it before the pause starts. */
  XSync(display, False);
  usleep(700 * 1000);
  XWindowAttributes attributes;
  XGetWindowAttributes(display, root, &attributes);
  int width = attributes.width, height = attributes.height;
  XImage *image = XGetImage(display, root, 0, 0, width, height, AllPlanes, ZPixmap);
  if (!image) return 1;
  unsigned char *rgb = malloc((size_t)width * height * 3);
  for (int y = 0; y < height; y++) {
    for (int x = 0; x < width; x++) {
      unsigned long p = XGetPixel(image, x, y);
      unsigned char *o = rgb + ((size_t)y * width + x) * 3;
      /* Red, green and blue come from bits 23..16, 15..8 and 7..0 of the pixel, so 0x00FF8040
         becomes the bytes FF 80 40. */
      o[0] = (p >> 16) & 0xff;
      o[1] = (p >> 8) & 0xff;
      o[2] = p & 0xff;
    }
  }
  int event_base, error_base;
  if (XFixesQueryExtension(display, &event_base, &error_base)) {
    XFixesCursorImage *cursor = XFixesGetCursorImage(display);
    if (cursor) {
      fprintf(stderr, "cursor %dx%d hot %d,%d at %d,%d\n", cursor->width, cursor->height, cursor->xhot, cursor->yhot, cursor->x, cursor->y);
      for (int cy = 0; cy < cursor->height; cy++) {
        for (int cx = 0; cx < cursor->width; cx++) {
          unsigned long argb = cursor->pixels[cy * cursor->width + cx];
          /* The cursor image's top-left corner is the pointer less the hotspot: at 100,50 with
             hotspot 3,2, the cursor pixel 0,0 lands on 97,48. */
          int x = cursor->x - cursor->xhot + cx, y = cursor->y - cursor->yhot + cy;
          unsigned a = (argb >> 24) & 0xff;
          /* Fully transparent cursor pixels, and any that fall off the screen, leave the capture
             as it is. */
          if (a == 0 || x < 0 || y < 0 || x >= width || y >= height) continue;
          unsigned char *o = rgb + ((size_t)y * width + x) * 3;
          /* The cursor image is premultiplied. */
          o[0] = (unsigned char)(((argb >> 16) & 0xff) + o[0] * (255 - a) / 255);
          o[1] = (unsigned char)(((argb >> 8) & 0xff) + o[1] * (255 - a) / 255);
          o[2] = (unsigned char)((argb & 0xff) + o[2] * (255 - a) / 255);
        }
      }
      XFree(cursor);
    }
  }
  FILE *out = fopen(argv[3], "wb");
  if (!out) return 1;
  /* The binary PPM header (magic, size, maximum 255) is followed by the rows from top to bottom,
     three bytes a pixel. */
  fprintf(out, "P6\n%d %d\n255\n", width, height);
  fwrite(rgb, 1, (size_t)width * height * 3, out);
  fclose(out);
  free(rgb);
  XDestroyImage(image);
  XCloseDisplay(display);
  return 0;
}
