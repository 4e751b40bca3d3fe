// expect: exit
// Where a clipboard manager runs, the image vintra copied is handed to it as
// the program ends, and other programs can still paste it afterwards.
// setup: cc -O2 -o manager "$E2E_DIR/clipboard-manager.c" -lX11 && { ./manager manager.log >/dev/null 2>&1 & } && for _ in $(seq 100); do grep -q ready manager.log 2>/dev/null && break; sleep 0.1; done; grep -q ready manager.log
// verify: grep -q "save 1 targets, 1 fetched: image/png" manager.log
// verify: xclip -selection clipboard -t image/png -o >kept.png && /usr/bin/python3 "$E2E_DIR/decode_png.py" kept.png 2 1 9,8,7,6,250,0,125,0
const written = await call("write_clipboard_image", { width: 2, height: 1, rgba: [9, 8, 7, 6, 250, 0, 125, 0] });
if (written.body !== "null") return { pass: false, written };
await windowOp("destroy");
await new Promise(() => {});
