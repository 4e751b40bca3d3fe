// Reading the records pages post to the host's message channels.
#pragma once

#include <jsc/jsc.h>

#include <optional>
#include <string>

namespace vintra::host {

// Gives up the host's reference to a posted message's context, from the top
// of the main loop. A context is kept past its message only to build a late
// answer in it. WebKit lets go of its own reference once idle, and the last
// reference takes the context's JavaScript engine with it; when that happens
// inside another engine's work (a script's completion, a message handler) the
// engines' shared string tables get mixed up and WebKit's heap is corrupted.
void release_context_later(JSCContext* context);

// The named property of a posted record when it is a string; nullopt for a
// missing property, another type, or a message that is not a record.
std::optional<std::string> string_property(JSCValue* message, const char* name);

}  // namespace vintra::host
