#!/usr/bin/env bash
# Reference images in the real program on a private Xvfb display: opening a
# 4096 x 4096 photo and a smooth resize to 1024 x 1024, page call to raster.
# Needs the test hooks, so it shares the hooked build of the command-channel
# benchmark.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=build-bench-hooks
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVINTRA_TEST_HOOKS=ON >/dev/null
cmake --build "$build" --target vintra >/dev/null
node tools/bench.d/pixel-source.mjs "$build"
