#!/usr/bin/env bash
# Canvas benchmarks in headless Chromium: pointer move to painted frame while
# drawing on the largest documents, and pan frames at zoom 64 in tile mode.
set -euo pipefail
cd "$(dirname "$0")/../../frontend"
if ! command -v chromium >/dev/null; then
  echo "canvas: chromium not found, skipped"
  exit 0
fi
echo "canvas (ms from pointer move to the frame that shows it):"
CHROMIUM=$(command -v chromium) node e2e/canvas/canvas.bench.mjs | sed 's/^/  /'
