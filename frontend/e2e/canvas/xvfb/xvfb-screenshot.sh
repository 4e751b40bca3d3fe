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
# The server writes its display number once it accepts clients (see
# tests/e2e/run-case.sh); -noreset keeps it serving between short-lived clients.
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
export XDG_RUNTIME_DIR="$work/runtime" GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1 VINTRA_TEST_TIMEOUT=90
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
cat "$root/tests/e2e/prelude.js" "$here/zoom64.js" >"$work/script.js"
"$bin" --test-script "$work/script.js" >"$work/stdout" 2>"$work/stderr" &
app_pid=$!
# The page retitles the window once the canvas is ready for the shot.
line=""
for _ in $(seq 900); do
  line=$(xwininfo -root -tree 2>/dev/null | grep -m1 '"canvas-shot-ready"')
  [ -n "$line" ] && break
  kill -0 "$app_pid" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$line" ]; then
  echo "the page never became ready for the screenshot"
  tail -n 20 "$work/stderr"
  exit 1
fi
# The screen can lag the page by seconds on a busy machine: wait until it
# shows the painted blocks at 64 screen pixels each (pixel (14, 14) and
# (16, 16) of the document, one block up-left and down-right of the point).
# The window may still move after it is mapped, so its position is read anew
# for every try.
# xshot writes "P6\n<w> <h>\n255\n" and then the rows; read one pixel as hex
# without starting an interpreter per try.
pixel_at() {
  local header width
  header=$(head -c 32 "$work/shot.ppm" | head -n 3)
  width=$(echo "$header" | sed -n '2s/ .*//p')
  od -A n -t x1 -j $(( ${#header} + 1 + ($2 * width + $1) * 3 )) -N 3 "$work/shot.ppm" | tr -d ' \n'
}
shown=""
for attempt in $(seq 60); do
  info=$(xwininfo -name canvas-shot-ready 2>/dev/null)
  ox=$(echo "$info" | sed -n 's/.*Absolute upper-left X: *//p')
  oy=$(echo "$info" | sed -n 's/.*Absolute upper-left Y: *//p')
  "$work/xshot" $(( ${ox:-0} + 600 + 3 )) $(( ${oy:-0} + 400 + 3 )) "$work/shot.ppm" || exit 1
  a=$(pixel_at $(( ${ox:-0} + 600 - 64 )) $(( ${oy:-0} + 400 - 64 )))
  b=$(pixel_at $(( ${ox:-0} + 600 + 64 )) $(( ${oy:-0} + 400 + 64 )))
  if [ "$a" = a9e675 ] && [ "$b" = a9e675 ]; then shown=yes; break; fi
  sleep 0.5
done
echo "window at ${ox:-?},${oy:-?}"
wid=$(echo "$info" | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')
# Lets the page finish: it waits for this name (GTK leaves it alone).
[ -n "$wid" ] && xprop -id "$wid" -f _NET_WM_NAME 8u -set _NET_WM_NAME canvas-shot-taken
node "$here/ppm2png.mjs" "$work/shot.ppm" "$out" "${ox:-0}" "${oy:-0}" 1280 860 || exit 1
if [ -z "$shown" ]; then
  echo "the screen never showed the zoomed pixels ($a, $b)"
  exit 1
fi
wait "$app_pid"
app_pid=""
verdict=$(tail -n1 "$work/stdout")
echo "$verdict"
echo "screenshot: $out"
case "$verdict" in *'"pass":true'*) exit 0 ;; *) tail -n 20 "$work/stderr"; exit 1 ;; esac
