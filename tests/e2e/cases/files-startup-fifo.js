// Started with "hero.vintra" naming a FIFO that nobody writes to: the startup
// read is refused at once instead of waiting for a writer for good, the page
// shows the error, and the editor stays usable: a save goes through.
// setup: mkfifo hero.vintra
// args: hero.vintra
// verify: [ -p hero.vintra ]
// verify: /usr/bin/python3 -c 'import json,sys; d=json.load(open("saved.vintra")); sys.exit(0 if d["format"]=="kadro" else 1)'
const button = (i) => document.querySelectorAll("nav.file-actions button")[i];
const SAVE = 3;

check("the refused startup read shows an error", await waitUntil(() => document.querySelector(".error-modal") !== null));
document.querySelector(".error-modal .modal-actions button")?.click();
check("the error can be dismissed", await waitUntil(() => document.querySelector(".error-modal") === null));
check("empty document kept", (textOf(".document-size") ?? "").startsWith("32 × 32"), textOf(".document-size"));
const again = await call("open_startup_project_bytes");
check("the path was taken once", again.status === 200 && again.body instanceof Uint8Array && again.body.length === 0, again);

check("file buttons free again", await waitUntil(() => button(SAVE) && !button(SAVE).disabled), button(SAVE)?.disabled);
await testHost("queueDialogAnswers", { answers: ["@FILES@/saved"] });
button(SAVE).click();
check("a save goes through", await waitUntil(() => textOf(".document-name") === "saved"), textOf(".document-name"));
check("no error after saving", !document.querySelector(".error-modal"), textOf(".error-modal"));
return result();
