#include "host/main_thread.h"

#include <glib.h>

#include <atomic>
#include <thread>

namespace vintra::host {
namespace {

gboolean run_posted(gpointer data) {
  (*static_cast<std::function<void()>*>(data))();
  return G_SOURCE_REMOVE;
}

void free_posted(gpointer data) { delete static_cast<std::function<void()>*>(data); }

std::thread::id main_thread_id;

}  // namespace

void mark_main_thread() { main_thread_id = std::this_thread::get_id(); }

bool on_main_thread() { return std::this_thread::get_id() == main_thread_id; }

void post_to_main(std::function<void()> work) {
  if (on_main_thread()) {
    work();
    return;
  }
  // Always through a source of the default context: g_main_context_invoke
  // would run the work right here whenever this thread manages to acquire
  // that context (the main loop not running yet, or already gone), and GTK
  // and WebKit must only be touched by the main thread.
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(source, run_posted, new std::function<void()>(std::move(work)), free_posted);
  g_source_attach(source, nullptr);
  g_source_unref(source);
}

}  // namespace vintra::host
