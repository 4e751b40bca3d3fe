// Reading the body of an ipc:// request.
#pragma once

#include <gio/gio.h>

#include <cstddef>
#include <functional>
#include <string>

#include "lib/result.h"

namespace vintra::host {

using BodyRead = std::function<void(Result<std::string> body)>;

// Main thread. Reads `stream` (the request's body) to its end, but no more
// than `limit` bytes, and hands the bytes or a failure to `done` on the main
// thread. Takes its own reference to the stream.
void read_request_body(GInputStream* stream, std::size_t limit, BodyRead done);

}  // namespace vintra::host
