# Runs one page benchmark in the real program on a private Xvfb display and
# prints its figures. Usage: run-page-case.sh "<title>" <benchmark.js>
# Needs the test hooks, so it shares the hooked build of the command-channel
# benchmark.
set -euo pipefail
cd "$(dirname "$0")/../../.."
title=$1
bench=$2
build=build-bench-hooks
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVINTRA_TEST_HOOKS=ON >/dev/null
cmake --build "$build" --target vintra >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat tools/bench.d/lib/big-project.js "$bench" >"$work/case.js"
echo "$title"
VINTRA_TEST_TIMEOUT=600 tests/e2e/run-case.sh "$build/vintra" "$work/case.js" | node -e '
let text = ""; process.stdin.on("data", (d) => (text += d)).on("end", () => {
  try { const { figures } = JSON.parse(text); for (const [k, v] of Object.entries(figures)) console.log(`  ${k}: ${v}`); }
  catch { console.log(text); process.exitCode = 1; }
});'
