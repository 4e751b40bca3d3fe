// Answers to the records pages post to the host's message channels.
//
// A posted message arrives in a script context of WebKit's, which WebKit
// lets go of once idle. The host keeps none of it past the handler: when the
// host held the last reference, dropping it destroyed the JavaScript engine
// behind it while WebKit still used that engine, and the UI process crashed
// in the engine's string table or aborted in its allocator. A late answer is
// therefore built in the context of a trivial script run just then.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "lib/channel.h"

namespace vintra::host {

// Inside the message's handler: builds `answer` in `context` (the message's)
// and returns it. A failure is returned as the promise's error message.
void return_reply_now(WebKitScriptMessageReply* reply, JSCContext* context, const Reply& answer);

// Main thread, any time after the handler: returns `answer` through `reply`
// (the caller's reference is taken over) once a script context is at hand in
// the window labelled `window_label`; with that window gone, the page is gone
// too and the reply is dropped.
void return_reply_later(WebKitScriptMessageReply* reply, const std::string& window_label, Reply answer);

}  // namespace vintra::host
