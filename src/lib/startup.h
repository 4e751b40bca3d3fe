#pragma once

namespace vintra {
// Starts the editor: builds the application context, opens "main" and runs
// the event loop. Fatal start-up failures exit with status 101.
int run(int argc, char** argv);
}  // namespace vintra
