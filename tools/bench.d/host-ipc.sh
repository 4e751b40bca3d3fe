#!/usr/bin/env bash
# Command-channel benchmark of the real program on a private Xvfb display:
# sequential small calls, concurrent calls, 64 MiB raw bodies up and down.
# Needs the test hooks, so it runs a build of its own.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(bash tools/bench.d/lib/hooks-build.sh)
echo "host command channel:"
tests/e2e/run-case.sh "$build/vintra" tools/bench.d/host-ipc.js | node -e '
let text = ""; process.stdin.on("data", (d) => (text += d)).on("end", () => {
  try { const { figures } = JSON.parse(text); for (const [k, v] of Object.entries(figures)) console.log(`  ${k}: ${v}`); }
  catch { console.log(text); process.exitCode = 1; }
});'
