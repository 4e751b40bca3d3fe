# Runs one page benchmark in the real program on a private Xvfb display and
# prints its figures. Usage:
#   run-page-case.sh "<title>" <benchmark.js> [<rows.json> <bench build> <native filter>]
# With a rows file, each figure it names is printed beside its baseline and
# target (lib/print-figures.mjs); the native benchmarks matching the filter
# are run first from the benchmark build, for baselines of the native share.
# Needs the test hooks, so it runs the program of the hooked build.
set -euo pipefail
cd "$(dirname "$0")/../../.."
title=$1
bench=$2
rows=${3:-}
bench_build=${4:-}
native_filter=${5:-}
build=$(bash tools/bench.d/lib/hooks-build.sh)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo '{}' >"$work/rows.json"
[ -n "$rows" ] && cp "$rows" "$work/rows.json"
if [ -n "$native_filter" ]; then
  if [ -x "$bench_build/vintra_bench" ]; then
    "$bench_build/vintra_bench" --benchmark_filter="$native_filter" --benchmark_format=json >"$work/native.json" 2>/dev/null ||
      echo "  (the native baselines did not run)"
  else
    echo "  (no native baselines: $bench_build/vintra_bench is not built)"
  fi
fi
cat tools/bench.d/lib/big-project.js "$bench" >"$work/case.js"
echo "$title"
VINTRA_TEST_TIMEOUT=600 tests/e2e/run-case.sh "$build/vintra" "$work/case.js" |
  node tools/bench.d/lib/print-figures.mjs "$work/rows.json" "$work/native.json"
