// An owner of the clipboard that never answers (a stopped program) makes a
// read answer CLIPBOARD_BUSY after a bounded wait, and the editor's main
// thread keeps answering meanwhile.
// setup: /usr/bin/python3 -c "from PIL import Image; Image.new('RGBA', (2, 2), (1, 2, 3, 4)).save('pic.png')"
// setup: xclip -quiet -selection clipboard -t image/png -i pic.png >/dev/null 2>&1 & pid=$!; (sleep 150; kill -KILL $pid) >/dev/null 2>&1 & for _ in $(seq 100); do xclip -selection clipboard -t TARGETS -o 2>/dev/null | grep -q image/png && break; sleep 0.1; done; kill -STOP $pid
const pending = call("read_clipboard_image");
let answered = false;
pending.then(() => { answered = true; });
const echo = await call("test_echo", {});
check("other commands answer while the read waits", echo.status === 200 && !answered, { echo: echo.status, answered });
const answer = await pending;
check("the read answers busy", answer.body === "CLIPBOARD_BUSY", answer);
return result();
