#!/usr/bin/env bash
# One autosave cycle of the largest documents in the real program, end to
# end, on a private Xvfb display (see recovery-autosave.js). Needs the test
# hooks, so it shares the hooked build of the command-channel benchmark.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=build-bench-hooks
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVINTRA_TEST_HOOKS=ON >/dev/null
cmake --build "$build" --target vintra >/dev/null
echo "recovery autosave (job start to draft on disk, longest stall of the page's thread):"
VINTRA_TEST_TIMEOUT=600 tests/e2e/run-case.sh "$build/vintra" tools/bench.d/recovery-autosave.js | node -e '
let text = ""; process.stdin.on("data", (d) => (text += d)).on("end", () => {
  try { const { figures } = JSON.parse(text); for (const [k, v] of Object.entries(figures)) console.log(`  ${k}: ${v}`); }
  catch { console.log(text); process.exitCode = 1; }
});'
