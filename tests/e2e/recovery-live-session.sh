#!/usr/bin/env bash
# The first editor of the two-editor case: runs the program with
# recovery-live-session.js and leaves it running beside the case's program,
# its pid in live-session.pid, once its window's draft is on disk. Run from a
# case's setup line (E2E_DIR, E2E_BIN and the XDG folders come from run-case.sh).
set -uo pipefail
drafts="$XDG_DATA_HOME/app.vintra.editor/recovery"
cat "$E2E_DIR/prelude.js" "$E2E_DIR/recovery-live-session.js" >live-session.js
"$E2E_BIN" --test-script live-session.js >live-session.out 2>live-session.err &
pid=$!
echo "$pid" >live-session.pid
for _ in $(seq 1200); do
  compgen -G "$drafts/*.kadro" >/dev/null && exit 0
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.05
done
echo "no draft was written; program output:" >&2
tail -n 20 live-session.out live-session.err >&2
kill -KILL "$pid" 2>/dev/null
exit 1
