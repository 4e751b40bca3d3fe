#include "host/request_body.h"

#include <algorithm>

namespace vintra::host {
namespace {

struct BodyJob {
  GInputStream* stream = nullptr;
  std::size_t limit = 0;
  std::string body;
  BodyRead done;
};

void read_body_on_pool(GTask* task, gpointer, gpointer data, GCancellable*) {
  auto* job = static_cast<BodyJob*>(data);
  std::string& body = job->body;
  constexpr std::size_t kChunk = 1 << 20;
  while (body.size() < job->limit) {
    std::size_t old_size = body.size();
    std::size_t want = std::min(kChunk, job->limit - old_size);
    body.resize(old_size + want);
    gsize got = 0;
    GError* error = nullptr;
    gboolean ok = g_input_stream_read_all(job->stream, body.data() + old_size, want, &got, nullptr, &error);
    body.resize(old_size + got);
    if (!ok) {
      g_task_return_error(task, error);
      return;
    }
    if (got < want) break;
  }
  g_task_return_boolean(task, TRUE);
}

// A small body is normally all there when the request arrives: take it on the
// spot. Only a body that is not all there yet, or a large one, waits on the pool.
bool read_whole_body_now(BodyJob& job) {
  constexpr std::size_t kInlineLimit = 256 * 1024;
  constexpr std::size_t kChunk = 64 * 1024;
  if (!G_IS_POLLABLE_INPUT_STREAM(job.stream) ||
      !g_pollable_input_stream_can_poll(G_POLLABLE_INPUT_STREAM(job.stream))) {
    return false;
  }
  std::string& body = job.body;
  while (body.size() < std::min(job.limit, kInlineLimit)) {
    std::size_t old_size = body.size();
    body.resize(old_size + std::min(kChunk, job.limit - old_size));
    GError* error = nullptr;
    gssize got = g_pollable_input_stream_read_nonblocking(G_POLLABLE_INPUT_STREAM(job.stream), body.data() + old_size,
                                                          body.size() - old_size, nullptr, &error);
    // Would block, or failed: the pool's blocking read takes over from here (and reports a failure).
    if (got < 0) {
      g_error_free(error);
      body.resize(old_size);
      return false;
    }
    body.resize(old_size + static_cast<std::size_t>(got));
    if (got == 0) return true;
  }
  return false;
}

void body_read(GObject*, GAsyncResult* result, gpointer data) {
  auto* job = static_cast<BodyJob*>(data);
  // The task may be finalized on the pool thread that read the body, so
  // nothing of WebKit's is left for it to release: the stream wraps the
  // request's form data, whose reference count is not thread-safe, and its
  // last unref off the main thread corrupts WebKit's heap.
  g_clear_object(&job->stream);
  GError* error = nullptr;
  bool ok = g_task_propagate_boolean(G_TASK(result), &error);
  BodyRead done = std::move(job->done);
  if (!ok) {
    done(fail(error->message));
    g_error_free(error);
    return;
  }
  done(std::move(job->body));
}

}  // namespace

void read_request_body(GInputStream* stream, std::size_t limit, BodyRead done) {
  auto* job = new BodyJob{G_INPUT_STREAM(g_object_ref(stream)), limit, {}, std::move(done)};
  if (read_whole_body_now(*job)) {
    g_object_unref(job->stream);
    BodyRead finish = std::move(job->done);
    std::string body = std::move(job->body);
    delete job;
    finish(std::move(body));
    return;
  }
  GTask* task = g_task_new(nullptr, nullptr, body_read, job);
  g_task_set_task_data(task, job, [](gpointer data) {
    auto* finished = static_cast<BodyJob*>(data);
    // Released by body_read on the main thread, which always runs.
    g_warn_if_fail(finished->stream == nullptr);
    delete finished;
  });
  g_task_run_in_thread(task, read_body_on_pool);
  g_object_unref(task);
}

}  // namespace vintra::host
