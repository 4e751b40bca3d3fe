#!/usr/bin/env bash
# Command-channel benchmark of the real program on a private Xvfb display:
# sequential small calls, concurrent calls, 64 MiB raw bodies up (whole, and
# in the pieces the page sends large bodies in) and down, beside a copy of the
# same bytes on the page.
# Needs the test hooks, so it runs a build of its own.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(bash tools/bench.d/lib/hooks-build.sh)
echo "host command channel (baseline: a memcpy of the same 64 MiB on the page):"
tests/e2e/run-case.sh "$build/vintra" tools/bench.d/host-ipc.js |
  node tools/bench.d/lib/print-figures.mjs tools/bench.d/host-ipc.rows.json
