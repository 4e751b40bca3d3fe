#!/usr/bin/env bash
# Runs the native benchmarks, then the page benchmarks (Vitest bench in node,
# and the browser ones in headless chromium where they exist).
set -euo pipefail
build=${1:-build-bench}
cd "$(dirname "$0")/.."
if [ -x "$build/vintra_bench" ]; then
  "$build/vintra_bench" --benchmark_counters_tabular=true
fi
(cd frontend && npx vitest bench --run)
for b in tools/bench.d/*.sh; do [ -x "$b" ] && "$b" "$build"; done
true
