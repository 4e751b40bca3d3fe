// Reading the body of an ipc:// request.
#pragma once

#include <gio/gio.h>

#include <cstddef>
#include <functional>
#include <string>

#include "lib/result.h"

namespace vintra::host {

using BodyRead = std::function<void(Result<std::string> body)>;

// Main thread. Reads `stream` (the request's body) to its end and hands the
// bytes, or the stream's failure text, to `done` on the main thread. A body
// longer than `limit` is read one byte past it and no further, so that its
// command can tell it is too long without the rest being held. Takes its own
// reference to the stream and never blocks the main loop on it. `expected` is
// the length the page said it sends (0: unknown); the bytes then go into one
// buffer of that size instead of one that grows by doubling, and a body that
// turns out longer or shorter is still read whole.
void read_request_body(GInputStream* stream, std::size_t limit, std::size_t expected, BodyRead done);

}  // namespace vintra::host
