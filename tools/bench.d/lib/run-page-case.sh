# Runs one page benchmark in the real program on a private Xvfb display and
# prints its figures. Usage: run-page-case.sh "<title>" <benchmark.js>
# Needs the test hooks, so it runs the program of the hooked build.
set -euo pipefail
cd "$(dirname "$0")/../../.."
title=$1
bench=$2
build=$(bash tools/bench.d/lib/hooks-build.sh)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat tools/bench.d/lib/big-project.js "$bench" >"$work/case.js"
echo "$title"
VINTRA_TEST_TIMEOUT=600 tests/e2e/run-case.sh "$build/vintra" "$work/case.js" | node -e '
let text = ""; process.stdin.on("data", (d) => (text += d)).on("end", () => {
  try {
    const { figures, order } = JSON.parse(text);
    for (const k of order ?? Object.keys(figures)) console.log(figures[k] === "" ? `  ${k}` : `  ${k}: ${figures[k]}`);
  }
  catch { console.log(text); process.exitCode = 1; }
});'
