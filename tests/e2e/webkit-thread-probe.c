/* Preloaded into the program by the end-to-end runner: reports every call the
 * program's own code makes on a WebKit or JavaScriptCore object (a reference
 * taken or dropped, a body stream read) from a thread other than the main
 * thread. WebKit's objects belong to the main thread: their form data and
 * script engines are not thread-safe, and such a call corrupts WebKit's heap
 * now and then (an abort in its allocator, "Alloc bit not set").
 *
 * Only the program's process is watched; the processes it starts (WebKit's,
 * helpers) run without the probe. The first few findings are appended to the
 * file named by VINTRA_THREAD_PROBE_OUT; an empty file means none. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <sys/auxv.h>
#include <errno.h>
#include <gio/gio.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <unistd.h>

#undef g_object_ref

static int watching;
static const char* out_path;
static void* program_base;
static atomic_int findings;

__attribute__((constructor)) static void start(void) {
  /* Children inherit the environment; only this process is watched. */
  unsetenv("LD_PRELOAD");
  if (strcmp(program_invocation_short_name, "vintra") != 0) return;
  out_path = getenv("VINTRA_THREAD_PROBE_OUT");
  /* The program's entry point lies in the program. */
  Dl_info info;
  if (dladdr((void*)getauxval(AT_ENTRY), &info)) program_base = info.dli_fbase;
  watching = out_path != NULL && program_base != NULL;
}

static int called_by_program(void* address) {
  Dl_info info;
  return dladdr(address, &info) && info.dli_fbase == program_base;
}

static int owned_by_webkit(gpointer object) {
  if (object == NULL || !G_IS_OBJECT(object)) return 0;
  const char* name = G_OBJECT_TYPE_NAME(object);
  return strncmp(name, "WebKit", 6) == 0 || strncmp(name, "JSC", 3) == 0;
}

static void check(const char* call, gpointer object, void* caller) {
  if (!watching || syscall(SYS_gettid) == getpid()) return;
  if (!owned_by_webkit(object) || !called_by_program(caller)) return;
  if (atomic_fetch_add(&findings, 1) >= 10) return;
  FILE* out = fopen(out_path, "a");
  if (out == NULL) return;
  /* addr2line -f -e vintra <offset> names the caller. */
  fprintf(out, "%s(%s) off the main thread, called at vintra+%#lx\n", call, G_OBJECT_TYPE_NAME(object),
          (unsigned long)((char*)caller - (char*)program_base));
  fclose(out);
}

#define REAL(name)                  \
  static __typeof__(name)* real;    \
  if (real == NULL) real = dlsym(RTLD_NEXT, #name)

gpointer g_object_ref(gpointer object) {
  REAL(g_object_ref);
  check("g_object_ref", object, __builtin_return_address(0));
  return real(object);
}

void g_object_unref(gpointer object) {
  REAL(g_object_unref);
  check("g_object_unref", object, __builtin_return_address(0));
  real(object);
}

gssize g_input_stream_read(GInputStream* stream, void* buffer, gsize count, GCancellable* cancellable, GError** error) {
  REAL(g_input_stream_read);
  check("g_input_stream_read", stream, __builtin_return_address(0));
  return real(stream, buffer, count, cancellable, error);
}

gboolean g_input_stream_read_all(GInputStream* stream, void* buffer, gsize count, gsize* bytes_read,
                                 GCancellable* cancellable, GError** error) {
  REAL(g_input_stream_read_all);
  check("g_input_stream_read_all", stream, __builtin_return_address(0));
  return real(stream, buffer, count, bytes_read, cancellable, error);
}

gssize g_pollable_input_stream_read_nonblocking(GPollableInputStream* stream, void* buffer, gsize count,
                                                GCancellable* cancellable, GError** error) {
  REAL(g_pollable_input_stream_read_nonblocking);
  check("g_pollable_input_stream_read_nonblocking", stream, __builtin_return_address(0));
  return real(stream, buffer, count, cancellable, error);
}
