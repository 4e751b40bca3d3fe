// Serialises the process's use of the system clipboard: one read or write at
// a time, whichever window asks.
#pragma once

#include "lib/guarded.h"

namespace vintra {

inline constexpr const char* kClipboardUnavailable = "CLIPBOARD_FAILED";

// What the process keeps between clipboard uses; nothing yet.
struct ClipboardHandle {};

struct ClipboardSession {
  Guarded<ClipboardHandle> handle{kClipboardUnavailable};
};

}  // namespace vintra
