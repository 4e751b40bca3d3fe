#!/usr/bin/env bash
# Regenerates tests/fixtures/page-written-projects.txt with the page's writer.
set -euo pipefail
cd "$(dirname "$0")/../.."
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
frontend/node_modules/.bin/rolldown tests/roundtrip/write-page-projects.ts --platform node --format esm --file "$out/write.mjs" >/dev/null
node "$out/write.mjs" tests/fixtures/page-written-projects.txt
