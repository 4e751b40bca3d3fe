#!/usr/bin/env bash
# Runs one end-to-end case against the real program on a private Xvfb display.
# Usage: run-case.sh <vintra binary> <case.js>
# A case passes when the program prints a result with "pass": true, or, for a
# case whose first line is "// expect: exit", when the program ends by itself
# with status 0 before printing anything.
# A case may also prepare and check files: "// setup: <shell>" lines run in a
# scratch folder before the start (the program's working directory), "// args:
# <words>" are passed to the program, "// verify: <shell>" lines run in the
# folder afterwards (also after a program that ended by itself, with its
# display still there) and must succeed, and "@FILES@" in the case is that folder.
# Setup lines find this folder in E2E_DIR and the program in E2E_BIN.
# "// include: <file>" puts a helper file of this folder between the prelude
# and the case (cases that share more than the prelude). "// shots: <folder>"
# keeps the pictures the case takes (the test channel's `shot`) in that folder
# under E2E_SHOT_ROOT, by default "e2e-shots" in the working directory.
# With E2E_THREAD_PROBE set, a case also fails when the program used a WebKit
# object off its main thread.
set -uo pipefail
bin=$(realpath "$1")
case_file=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
shot_root=$(realpath -m "${E2E_SHOT_ROOT:-e2e-shots}")
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  # The web processes leave a moment after the program; let them finish writing.
  for _ in 1 2 3 4 5; do rm -rf "$work" 2>/dev/null && break; sleep 0.2; done
}
trap cleanup EXIT

# -displayfd lets the server pick a free display, so cases can run in parallel;
# it writes the number once it accepts clients, and the read waits for exactly
# that (or for the end of the pipe, should the server die first). -noreset:
# by default the server resets when its last client leaves, and a client that
# connects meanwhile is refused, as the second program of a case would be.
exec {display_fd}< <(exec Xvfb -displayfd 3 -noreset -screen 0 1920x1200x24 -nolisten tcp 3>&1 >/dev/null 2>"$work/xvfb.log")
xvfb_pid=$!
if ! read -r -t 120 -u "$display_fd" display_number; then
  echo "Xvfb did not start"
  tail -n 20 "$work/xvfb.log"
  exit 1
fi
exec {display_fd}<&-
export DISPLAY=":$display_number"
export XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" XDG_CONFIG_HOME="$work/config"
export XDG_RUNTIME_DIR="$work/runtime" GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export VINTRA_TEST_TIMEOUT=${VINTRA_TEST_TIMEOUT:-150}

files="$work/files"
mkdir -p "$files"
header_lines() { sed -n "s|^// $1: ||p" "$case_file" | sed "s|@FILES@|$files|g"; }
# Setup lines may run the program themselves (a first session, say).
export E2E_DIR="$here" E2E_BIN="$bin"
while IFS= read -r line; do
  (cd "$files" && bash -c "$line") || { echo "FAIL: setup failed: $line"; exit 1; }
done < <(header_lines setup)
read -r -a extra_args <<<"$(header_lines args | tr '\n' ' ')"
includes=()
while IFS= read -r name; do includes+=("$here/$name"); done < <(header_lines include)
cat "$here/prelude.js" "${includes[@]}" "$case_file" | sed "s|@FILES@|$files|g" >"$work/script.js"
shots=$(header_lines shots)
if [ -n "$shots" ]; then
  export VINTRA_TEST_SHOT_DIR="$shot_root/$shots"
  rm -rf "$VINTRA_TEST_SHOT_DIR" && mkdir -p "$VINTRA_TEST_SHOT_DIR"
fi
# E2E_THREAD_PROBE names the probe library that reports WebKit objects the
# program uses off its main thread (tests/e2e/webkit-thread-probe.c).
probe_out="$work/thread-probe"
: >"$probe_out"
probe=()
[ -n "${E2E_THREAD_PROBE:-}" ] && probe=(env LD_PRELOAD="$E2E_THREAD_PROBE" VINTRA_THREAD_PROBE_OUT="$probe_out")
(cd "$files" && "${probe[@]}" "$bin" --test-script "$work/script.js" "${extra_args[@]}") >"$work/stdout" 2>"$work/stderr"
status=$?
main_thread_only() {
  [ -s "$probe_out" ] || return 0
  echo "FAIL: the program used WebKit objects off its main thread:"
  cat "$probe_out"
  return 1
}
output=$(tail -n1 "$work/stdout")

verify() {
  while IFS= read -r line; do
    (cd "$files" && E2E_DIR="$here" bash -c "$line") || { echo "FAIL: verify failed: $line"; return 1; }
  done < <(header_lines verify)
}

if head -n1 "$case_file" | grep -q "expect: exit"; then
  if [ "$status" = 0 ] && [ -z "$output" ]; then
    echo "the program ended by itself"
    main_thread_only && verify && echo PASS
    exit
  fi
  echo "FAIL: status $status, output: $output"
  tail -n 20 "$work/stderr"
  exit 1
fi

node -e '
const line = process.argv[1];
let result;
try { result = JSON.parse(line); } catch { console.log("FAIL: no result, output: " + line); process.exit(1); }
console.log(JSON.stringify(result, null, 1));
process.exit(result && result.pass === true ? 0 : 1);
' "$output"
verdict=$?
if [ "$verdict" != 0 ]; then
  echo "program status $status; stderr tail:"
  tail -n 20 "$work/stderr"
fi
main_thread_only || verdict=1
[ "$verdict" = 0 ] && { verify || verdict=1; }
exit $verdict
