#!/usr/bin/env bash
# The detached preview at 1024 x 1024 in the real program (see preview.js):
# frames delivered per second beside a bare channel round trip, and the
# editor's stroke latency with and without the preview.
exec bash "$(dirname "$0")/lib/run-page-case.sh" "detached preview (frames delivered, stroke latency):" tools/bench.d/preview.js
