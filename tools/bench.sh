#!/usr/bin/env bash
# Runs every benchmark to the end: the native ones, the page model's in node
# (Vitest bench), then each script of tools/bench.d (browser engines and the
# real program). A benchmark that fails is reported and named again at the
# end, and the run then exits 1, but it never keeps the others from running.
set -uo pipefail
build=${1:-build-bench}
cd "$(dirname "$0")/.."

failed=()
# bench <name> <command...>
bench() {
  local name=$1
  shift
  echo
  echo "=== $name"
  "$@"
  local status=$?
  if ((status != 0)); then
    echo "=== $name FAILED (exit status $status)"
    failed+=("$name")
  fi
}

echo "load average$(uptime | sed 's/.*load average//')"
if [ -x "$build/vintra_bench" ]; then
  bench native "$build/vintra_bench" --benchmark_counters_tabular=true
else
  echo "=== native FAILED: $build/vintra_bench is not built (make bench builds it)"
  failed+=(native)
fi
bench page-model-node bash -c 'cd frontend && npx vitest bench --run'
for script in tools/bench.d/*.sh; do
  bench "$(basename "$script" .sh)" bash "$script" "$build"
done

echo
echo "load average$(uptime | sed 's/.*load average//')"
if ((${#failed[@]})); then
  echo "benchmarks that failed: ${failed[*]}"
  exit 1
fi
echo "every benchmark ran to the end"
