#!/usr/bin/env bash
# Save and open of the largest documents in the real program, end to end
# through the editor's buttons (see project-files.js), each beside the native
# share alone (the save and open commands' benchmarks, same documents).
exec bash "$(dirname "$0")/lib/run-page-case.sh" \
  "project files (click to idle editor, longest stall of the page's thread; baseline: the native command alone):" \
  tools/bench.d/project-files.js tools/bench.d/project-files.rows.json "${1:-build-bench}" '^BM_(SaveInPlace|Open)/'
