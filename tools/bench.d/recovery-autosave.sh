#!/usr/bin/env bash
# One autosave cycle of the largest documents in the real program, end to
# end (see recovery-autosave.js), beside the native share alone (the draft
# write command on the 1024x1024x4x1 draft; the 32x32x32x128 one is as large).
exec bash "$(dirname "$0")/lib/run-page-case.sh" \
  "recovery autosave (job start to draft on disk, longest stall of the page's thread; baseline: the native draft write alone):" \
  tools/bench.d/recovery-autosave.js tools/bench.d/recovery-autosave.rows.json "${1:-build-bench}" '^BM_WriteLargestDraft/'
