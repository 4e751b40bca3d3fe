#!/usr/bin/env bash
# Screenshot of the real program under Xvfb at zoom 6400 % with the pointer
# over the canvas: shows pixel-sharp scaling and the custom tool cursor.
# Usage: xvfb-screenshot.sh <vintra built with test hooks> <out.png>
set -uo pipefail
bin=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../../.." && pwd)
work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
cc -O2 -o "$work/xshot" "$here/xshot.c" -lX11 -lXfixes || exit 1
Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(head -n1 "$work/display")"
export XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" XDG_CONFIG_HOME="$work/config"
export XDG_RUNTIME_DIR="$work/runtime" GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1 VINTRA_TEST_TIMEOUT=90
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
cat "$root/tests/e2e/prelude.js" "$here/zoom64.js" >"$work/script.js"
"$bin" --test-script "$work/script.js" >"$work/stdout" 2>"$work/stderr" &
app_pid=$!
# The window's client origin on the screen.
origin=""
for _ in $(seq 200); do
  origin=$(xwininfo -root -tree 2>/dev/null | grep -m1 -E '"vintra|Untitled' | grep -oE '\+[0-9]+\+[0-9]+ *$' | head -n1)
  [ -n "$origin" ] && break
  sleep 0.1
done
ox=$(echo "$origin" | cut -d+ -f2)
oy=$(echo "$origin" | cut -d+ -f3 | tr -d ' ')
echo "window at ${ox:-?},${oy:-?}"
sleep 14
"$work/xshot" $(( ${ox:-0} + 600 + 3 )) $(( ${oy:-0} + 400 + 3 )) "$work/shot.ppm" || exit 1
node "$here/ppm2png.mjs" "$work/shot.ppm" "$out" "$ox" "$oy" 1280 860 || exit 1
wait "$app_pid"
app_pid=""
verdict=$(tail -n1 "$work/stdout")
echo "$verdict"
echo "screenshot: $out"
case "$verdict" in *'"pass":true'*) exit 0 ;; *) tail -n 20 "$work/stderr"; exit 1 ;; esac
