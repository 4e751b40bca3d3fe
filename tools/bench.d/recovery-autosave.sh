#!/usr/bin/env bash
# One autosave cycle of the largest documents in the real program, end to
# end (see recovery-autosave.js).
exec bash "$(dirname "$0")/lib/run-page-case.sh" "recovery autosave (job start to draft on disk, longest stall of the page's thread):" tools/bench.d/recovery-autosave.js
