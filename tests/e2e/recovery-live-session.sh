#!/usr/bin/env bash
# The first editor of the two-editor case: runs the program with
# recovery-live-session.js and leaves it running beside the case's program,
# its pid in live-session.pid. Once both its drafts are on disk, removes the
# window's own one behind its back and waits until the editor writes it again
# (its unsaved work must not stay unprotected). Run from a case's setup line
# (E2E_DIR, E2E_BIN and the XDG folders come from run-case.sh).
set -uo pipefail
drafts="$XDG_DATA_HOME/app.vintra.editor/recovery"
known="$drafts/5a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d.kadro"
cat "$E2E_DIR/prelude.js" "$E2E_DIR/recovery-live-session.js" >live-session.js
"$E2E_BIN" --test-script live-session.js >live-session.out 2>live-session.err &
pid=$!
echo "$pid" >live-session.pid

own_draft() { compgen -G "$drafts/*.kadro" | grep -v -F "$known" | head -n1; }
# Polls `$1` (a shell test) every 50 ms while the program runs, at most a minute.
wait_for() {
  for _ in $(seq 1200); do
    eval "$1" && return 0
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  echo "gave up waiting for: $1; program output:" >&2
  tail -n 20 live-session.out live-session.err >&2
  kill -KILL "$pid" 2>/dev/null
  exit 1
}
wait_for '[ -f "$known" ] && [ -n "$(own_draft)" ]'
own=$(own_draft)
rm -- "$own"
wait_for '[ -f "$own" ]'
echo "written again" >live-session.state
