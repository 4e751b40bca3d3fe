#!/usr/bin/env bash
# Reference images in the real program on a private Xvfb display: opening a
# 4096 x 4096 photo and a smooth resize to 1024 x 1024, page call to raster.
# Needs the test hooks, so it runs a build of its own.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(bash tools/bench.d/lib/hooks-build.sh)
node tools/bench.d/pixel-source.mjs "$build"
