// The body stream of an ipc:// request wraps WebKit's form data, whose
// reference counts are not thread-safe, and WebKit's objects belong to the
// main thread. So the stream is only ever touched there, without blocking the
// main loop: the bytes are taken as they are there, and the read waits for
// more on the main context. Only the bytes read go on to the command's thread.
#include "host/request_body.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "lib/large_buffer.h"

namespace vintra::host {
namespace {

// The first read takes a typical JSON call whole; the buffer then doubles,
// so a body of n bytes costs about n bytes of copying on top of the read.
constexpr std::size_t kFirstChunk = 64 * 1024;
// The most one turn of the main loop reads before it lets other events in.
constexpr std::size_t kBytesPerTurn = 16u << 20;
// Spare room kept behind the bytes: readers that parse in place (the JSON
// reader) need a little of it, and would otherwise copy the whole body.
constexpr std::size_t kSpareTail = 64;

class BodyReader {
 public:
  BodyReader(GInputStream* stream, std::size_t limit, std::size_t expected, BodyRead done)
      : stream_(G_INPUT_STREAM(g_object_ref(stream))), limit_(limit), done_(std::move(done)) {
    // One byte past the expected length, so the end of a body that long is
    // seen without growing; never past the limit's own extra byte.
    if (expected > 0) grow_to(std::min(expected, limit_) + 1);
    pollable_ = G_IS_POLLABLE_INPUT_STREAM(stream_) &&
                g_pollable_input_stream_can_poll(G_POLLABLE_INPUT_STREAM(stream_));
  }
  BodyReader(const BodyReader&) = delete;
  BodyReader& operator=(const BodyReader&) = delete;
  ~BodyReader() {
    if (waiting_ != nullptr) {
      g_source_destroy(waiting_);
      g_source_unref(waiting_);
    }
    g_object_unref(stream_);
  }

  // Reads what is there; false once the reader has finished (and may go).
  bool read_some() {
    std::size_t budget = kBytesPerTurn;
    while (budget > 0) {
      // One byte past the limit tells an over-long body from one that fits.
      if (length_ > limit_) return finish(std::nullopt);
      make_room();
      std::size_t want = std::min({body_.size() - length_, budget, limit_ + 1 - length_});
      GError* error = nullptr;
      gssize got = pollable_ ? g_pollable_input_stream_read_nonblocking(G_POLLABLE_INPUT_STREAM(stream_),
                                                                        body_.data() + length_, want, nullptr, &error)
                             // A stream that cannot say when it has data (the form data names a
                             // file) is read as it is: a local file does not keep the main loop long.
                             : g_input_stream_read(stream_, body_.data() + length_, want, nullptr, &error);
      if (got < 0) {
        if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_WOULD_BLOCK)) {
          g_error_free(error);
          wait_for_data();
          return true;
        }
        std::string text = error->message;
        g_error_free(error);
        return finish(std::move(text));
      }
      if (got == 0) return finish(std::nullopt);
      length_ += static_cast<std::size_t>(got);
      budget -= std::min(budget, static_cast<std::size_t>(got));
    }
    // Let the main loop breathe between large slices.
    read_later();
    return true;
  }

 private:
  void make_room() {
    if (length_ < body_.size()) return;
    grow_to(std::min(std::max(kFirstChunk, body_.size() * 2), limit_ + 1));
  }

  void grow_to(std::size_t size) {
    std::string grown;
    grown.reserve(size + kSpareTail);
    prefer_huge_pages(grown.data(), grown.capacity());
    grown.append(body_.data(), length_);
    grown.resize(size);
    body_ = std::move(grown);
  }

  void wait_for_data() {
    GSource* source = g_pollable_input_stream_create_source(G_POLLABLE_INPUT_STREAM(stream_), nullptr);
    g_source_set_callback(source, G_SOURCE_FUNC(+[](GObject*, gpointer data) -> gboolean { return resume(data); }),
                          this, nullptr);
    attach(source);
  }

  void read_later() {
    GSource* source = g_idle_source_new();
    g_source_set_callback(source, resume, this, nullptr);
    attach(source);
  }

  void attach(GSource* source) {
    g_source_attach(source, nullptr);
    waiting_ = source;
  }

  static gboolean resume(gpointer data) {
    auto* reader = static_cast<BodyReader*>(data);
    g_source_unref(reader->waiting_);
    reader->waiting_ = nullptr;
    if (!reader->read_some()) delete reader;
    return G_SOURCE_REMOVE;
  }

  bool finish(std::optional<std::string> error) {
    if (error) {
      done_(fail(std::move(*error)));
    } else {
      body_.resize(length_);
      done_(std::move(body_));
    }
    return false;
  }

  GInputStream* stream_;
  const std::size_t limit_;
  BodyRead done_;
  bool pollable_ = false;
  std::string body_;
  std::size_t length_ = 0;
  GSource* waiting_ = nullptr;
};

}  // namespace

void read_request_body(GInputStream* stream, std::size_t limit, std::size_t expected, BodyRead done) {
  auto* reader = new BodyReader(stream, limit, expected, std::move(done));
  if (!reader->read_some()) delete reader;
}

}  // namespace vintra::host
