#!/usr/bin/env bash
# Image import benchmarks: sprite detection on the largest sheet in Chromium,
# and in the real program the open of that sheet from its dialog to the import
# dialog and the detection from the click to the boxes (see image-import.mjs).
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(bash tools/bench.d/lib/hooks-build.sh)
node tools/bench.d/image-import.mjs "$build"
