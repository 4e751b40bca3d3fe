// Commands that exist only in test builds, answered by the host itself.
#pragma once

#include "lib/channel.h"

namespace vintra::host {

// True when `request` named a test-only command and has been answered.
bool answer_test_command(const Request& request, ReplyHandle& reply);

}  // namespace vintra::host
