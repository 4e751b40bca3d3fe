# Builds the program with the test hooks, which the benchmarks that drive the
# real program need, and prints the build folder. Quiet unless the build fails.
# Usage: build=$(bash tools/bench.d/lib/hooks-build.sh)
set -euo pipefail
cd "$(dirname "$0")/../../.."
build=build-bench-hooks
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! { cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVINTRA_TEST_HOOKS=ON \
         -DVINTRA_TESTS=OFF -DVINTRA_BENCHMARKS=OFF &&
       cmake --build "$build" --target vintra; } >"$log" 2>&1; then
  cat "$log" >&2
  echo "the program with the test hooks did not build" >&2
  exit 1
fi
echo "$build"
