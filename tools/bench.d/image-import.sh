#!/usr/bin/env bash
# Image import benchmarks: sprite detection on the largest sheet in Chromium,
# and in the real program the open of that sheet from its dialog to the import
# dialog and the detection from the click to the boxes (see image-import.mjs).
set -euo pipefail
cd "$(dirname "$0")/../.."
build=build-bench-hooks
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVINTRA_TEST_HOOKS=ON >/dev/null
cmake --build "$build" --target vintra >/dev/null
node tools/bench.d/image-import.mjs "$build"
