#!/usr/bin/env bash
# A window with unsaved work on the largest document, left idle for 30 s in
# the real program beside three other windows' large drafts (see
# recovery-idle.js): its periodic flush checks every 5 s that its draft is
# still there. The host must read no draft for that, and the page's thread
# must not stall; the watcher of the recovery folder (lib/draft-folder.py)
# counts what the host opened and read.
set -euo pipefail
cd "$(dirname "$0")/../.."
export DRAFT_READS_LOG
DRAFT_READS_LOG=$(mktemp)
watcher_pid=$(mktemp)
export DRAFT_WATCHER_PID=$watcher_pid
trap 'kill "$(cat "$watcher_pid" 2>/dev/null)" 2>/dev/null; rm -f "$DRAFT_READS_LOG" "$watcher_pid"' EXIT
bash tools/bench.d/lib/run-page-case.sh \
  "recovery drafts of an idle window with unsaved work (30 s, the largest document, three other windows' drafts beside it):" \
  tools/bench.d/recovery-idle.js tools/bench.d/recovery-idle.rows.json
/usr/bin/python3 tools/bench.d/lib/draft-folder.py count "$DRAFT_READS_LOG"
