#!/usr/bin/env bash
# Runs one libFuzzer target for a short, bounded time over its seed corpus.
# Usage: run-fuzzer.sh <binary> <work-corpus-dir> <seed-dir>
set -euo pipefail
bin=$1 corpus=$2 seeds=$3
mkdir -p "$corpus"
args=("$corpus")
[ -d "$seeds" ] && args+=("$seeds")
exec "$bin" -max_total_time="${VINTRA_FUZZ_SECONDS:-20}" -rss_limit_mb=2048 -timeout=10 -print_final_stats=0 "${args[@]}"
