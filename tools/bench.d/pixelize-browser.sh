#!/usr/bin/env bash
# Pixelisation in headless Chromium: a 1024 x 1024 photo to 256 colours with
# dithering in the worker, against a two-colour mapping as baseline.
set -euo pipefail
cd "$(dirname "$0")/../../frontend"
if ! command -v chromium >/dev/null; then
  echo "pixelize: chromium not found, skipped"
  exit 0
fi
echo "pixelize (ms from the call to the result on the page):"
CHROMIUM=$(command -v chromium) node e2e/pixelize/pixelize.bench.mjs | sed 's/^/  /'
