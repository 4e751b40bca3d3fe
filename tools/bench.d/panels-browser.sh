#!/usr/bin/env bash
# Timeline benchmarks in headless Chromium on the whole editor root: playback
# rate at 10 ms per frame over 128 frames, and stroke latency with the 128
# cards mounted against a timeline of one card.
set -euo pipefail
cd "$(dirname "$0")/../../frontend"
if ! command -v chromium >/dev/null; then
  echo "panels: chromium not found, skipped"
  exit 0
fi
echo "panels (timeline playback and stroke latency):"
CHROMIUM=$(command -v chromium) node e2e/panels/panels.bench.mjs | sed 's/^/  /'
