// Serialises the process's use of the system clipboard: one read or write at
// a time, whichever window asks.
#pragma once

#include "lib/guarded.h"
#include "lib/services.h"

namespace vintra {

inline constexpr const char* kClipboardUnavailable = "CLIPBOARD_FAILED";

// The process's hold on the system clipboard: none until the first clipboard
// command takes it, then kept for the life of the process.
struct ClipboardHandle {
  ClipboardService* service = nullptr;
};

struct ClipboardSession {
  Guarded<ClipboardHandle> handle{kClipboardUnavailable};
};

}  // namespace vintra
