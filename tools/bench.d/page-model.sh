#!/usr/bin/env bash
# Page-model benchmark in browser engines: the worst frame composite and the
# project codec on the largest documents (see page-model.mjs).
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(bash tools/bench.d/lib/hooks-build.sh)
node tools/bench.d/page-model.mjs "$build"
