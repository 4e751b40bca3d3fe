#!/usr/bin/env bash
# Stroke recording at the largest cel in plain node: a full-cel stroke with
# its retained heap, a global fill and a committed filled ellipse.
set -euo pipefail
cd "$(dirname "$0")/../.."
node tools/bench.d/engine-strokes.mjs
