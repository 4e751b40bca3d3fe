#!/usr/bin/env bash
# Save and open of the largest documents in the real program, end to end
# through the editor's buttons (see project-files.js).
exec bash "$(dirname "$0")/lib/run-page-case.sh" "project files (click to idle editor, longest stall of the page's thread):" tools/bench.d/project-files.js
