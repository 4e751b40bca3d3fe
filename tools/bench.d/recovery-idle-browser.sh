#!/usr/bin/env bash
# The browser build's side of the idle-draft benchmark (see
# frontend/e2e/files/recovery-idle.bench.mjs): drafts kept in the browser's
# database, the window's own checked by key every 5 s while it sits idle.
set -euo pipefail
cd "$(dirname "$0")/../../frontend"
if ! command -v chromium >/dev/null; then
  echo "recovery idle (browser): chromium not found, skipped"
  exit 0
fi
echo "recovery drafts of an idle window with unsaved work, browser build (30 s, the largest document, three other windows' drafts beside it):"
CHROMIUM=$(command -v chromium) node e2e/files/recovery-idle.bench.mjs
