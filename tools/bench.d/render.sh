#!/usr/bin/env bash
# What the user waits for in the real program (see render.js): first paint,
# dialogs, a stroke and a global fill on 1024x1024 documents, each beside a
# baseline of the same run.
exec bash "$(dirname "$0")/lib/run-page-case.sh" "rendering in the real program (ms until the frame that shows it):" tools/bench.d/render.js
