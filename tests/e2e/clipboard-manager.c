/*
 * Test tool: a minimal clipboard manager after the freedesktop.org
 * ClipboardManager convention. It owns CLIPBOARD_MANAGER; when a program that
 * owns CLIPBOARD asks it to SAVE_TARGETS, it fetches those targets from the
 * program, answers the request, takes CLIPBOARD over and serves what it saved
 * (TARGETS and each saved target) to whoever asks. It writes one line per
 * save request to <log> and exits when the display goes away.
 * Only single-piece transfers (no INCR): the cases use small images.
 * Usage: clipboard-manager <log>
 */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define MAX_SAVED 16

struct saved {
  Atom target;
  Atom type;
  int format;
  unsigned char *data;
  unsigned long items;
};

static Display *display;
static Window window;
static struct saved saved[MAX_SAVED];
static int saved_count;

static Atom atom(const char *name) { return XInternAtom(display, name, False); }

static void reply(XSelectionRequestEvent *request, Atom property) {
  XEvent notify;
  memset(&notify, 0, sizeof notify);
  notify.xselection.type = SelectionNotify;
  notify.xselection.requestor = request->requestor;
  notify.xselection.selection = request->selection;
  notify.xselection.target = request->target;
  notify.xselection.property = property;
  notify.xselection.time = request->time;
  XSendEvent(display, request->requestor, False, 0, &notify);
  XFlush(display);
}

/* Waits for the answer to one conversion of CLIPBOARD and keeps it. */
static int fetch(Atom target, Time time) {
  Atom into = atom("VINTRA_TEST_SAVE");
  XConvertSelection(display, atom("CLIPBOARD"), target, into, window, time);
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type != SelectionNotify) continue;
    if (event.xselection.property == None) return 0;
    Atom type;
    int format;
    unsigned long items, left;
    unsigned char *data = NULL;
    if (XGetWindowProperty(display, window, into, 0, 0x7fffffff, True, AnyPropertyType, &type, &format, &items, &left,
                           &data) != Success)
      return 0;
    if (type == atom("INCR") || saved_count == MAX_SAVED) {
      XFree(data);
      return 0;
    }
    saved[saved_count++] = (struct saved){target, type, format, data, items};
    return 1;
  }
}

static void save_targets(XSelectionRequestEvent *request, FILE *log) {
  Atom type;
  int format;
  unsigned long count = 0, left;
  unsigned char *data = NULL;
  if (request->property == None ||
      XGetWindowProperty(display, request->requestor, request->property, 0, 1024, False, XA_ATOM, &type, &format,
                         &count, &left, &data) != Success) {
    count = 0;
  }
  Atom *targets = (Atom *)data;
  for (int i = 0; i < saved_count; ++i) XFree(saved[i].data);
  saved_count = 0;
  int fetched = 0;
  for (unsigned long i = 0; i < count; ++i) fetched += fetch(targets[i], request->time);
  fprintf(log, "save %lu targets, %d fetched:", count, fetched);
  for (int i = 0; i < saved_count; ++i) {
    char *name = XGetAtomName(display, saved[i].target);
    fprintf(log, " %s %lu", name, saved[i].items);
    XFree(name);
  }
  fprintf(log, "\n");
  fflush(log);
  if (data) XFree(data);
  reply(request, request->property);
  if (saved_count > 0) XSetSelectionOwner(display, atom("CLIPBOARD"), window, CurrentTime);
}

static void serve(XSelectionRequestEvent *request) {
  Atom property = request->property == None ? request->target : request->property;
  if (request->target == atom("TARGETS")) {
    Atom list[MAX_SAVED + 1];
    list[0] = atom("TARGETS");
    for (int i = 0; i < saved_count; ++i) list[i + 1] = saved[i].target;
    XChangeProperty(display, request->requestor, property, XA_ATOM, 32, PropModeReplace, (unsigned char *)list,
                    saved_count + 1);
    reply(request, property);
    return;
  }
  for (int i = 0; i < saved_count; ++i) {
    if (saved[i].target != request->target) continue;
    XChangeProperty(display, request->requestor, property, saved[i].type, saved[i].format, PropModeReplace,
                    saved[i].data, (int)saved[i].items);
    reply(request, property);
    return;
  }
  reply(request, None);
}

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: clipboard-manager <log>\n");
    return 2;
  }
  FILE *log = fopen(argv[1], "a");
  display = XOpenDisplay(NULL);
  if (!log || !display) return 1;
  window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  XSetSelectionOwner(display, atom("CLIPBOARD_MANAGER"), window, CurrentTime);
  if (XGetSelectionOwner(display, atom("CLIPBOARD_MANAGER")) != window) return 1;
  fprintf(log, "ready\n");
  fflush(log);
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type != SelectionRequest) continue;
    XSelectionRequestEvent *request = &event.xselectionrequest;
    if (request->selection == atom("CLIPBOARD_MANAGER") && request->target == atom("SAVE_TARGETS")) {
      save_targets(request, log);
    } else if (request->selection == atom("CLIPBOARD")) {
      serve(request);
    } else {
      reply(request, None);
    }
  }
}
