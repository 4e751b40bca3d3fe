#!/usr/bin/env bash
# The first session of the crash case: runs the program with
# recovery-first-session.js, waits until its recovery draft is on disk and
# kills it with SIGKILL, so nothing of the close path runs. Run from a case's
# setup line (E2E_DIR, E2E_BIN and the XDG folders come from run-case.sh).
set -uo pipefail
drafts="$XDG_DATA_HOME/app.vintra.editor/recovery"
cat "$E2E_DIR/prelude.js" "$E2E_DIR/recovery-first-session.js" >first-session.js
"$E2E_BIN" --test-script first-session.js >first-session.out 2>first-session.err &
pid=$!
for _ in $(seq 1200); do
  if compgen -G "$drafts/*.kadro" >/dev/null; then
    kill -KILL "$pid"
    wait "$pid" 2>/dev/null
    echo killed >first-session.state
    exit 0
  fi
  if ! kill -0 "$pid" 2>/dev/null; then break; fi
  sleep 0.05
done
kill -KILL "$pid" 2>/dev/null
echo "no draft was written; program output:" >&2
tail -n 20 first-session.out first-session.err >&2
exit 1
