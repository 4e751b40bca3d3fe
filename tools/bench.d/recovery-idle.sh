#!/usr/bin/env bash
# A window with unsaved work on the largest document, left idle for 30 s in
# the real program (see recovery-idle.js): its periodic flush checks every 5 s
# that its draft is still there. The host must read no draft for that, and the
# page's thread must not stall; the watcher of the recovery folder
# (lib/draft-folder.py) counts what the host opened and read. Run twice: beside
# three other windows' large drafts, and beside a crowded folder, where broken
# drafts come first and more than 20 newer drafts keep the listing from ever
# reaching the window's own.
set -euo pipefail
cd "$(dirname "$0")/../.."
export DRAFT_READS_LOG DRAFT_WATCHER_PID DRAFT_FOLDER_LAYOUT
DRAFT_READS_LOG=$(mktemp)
DRAFT_WATCHER_PID=$(mktemp)
stop_watcher() { kill "$(cat "$DRAFT_WATCHER_PID" 2>/dev/null)" 2>/dev/null || true; }
trap 'stop_watcher; rm -f "$DRAFT_READS_LOG" "$DRAFT_WATCHER_PID"' EXIT

# run <title> <layout: draft-folder.py's command and counts>
run() {
  DRAFT_FOLDER_LAYOUT=$2
  : >"$DRAFT_READS_LOG"
  : >"$DRAFT_WATCHER_PID"
  bash tools/bench.d/lib/run-page-case.sh "$1" tools/bench.d/recovery-idle.js tools/bench.d/recovery-idle.rows.json
  stop_watcher
  /usr/bin/python3 tools/bench.d/lib/draft-folder.py count "$DRAFT_READS_LOG"
}

run "recovery drafts of an idle window with unsaved work (30 s, the largest document, three other windows' drafts beside it):" \
  "fill 3"
run "the same beside a crowded folder (three broken drafts of about 40 MiB, dated newest, then 21 small valid drafts, all newer than the window's own):" \
  "crowd 3 21"
