// Saving and opening through the editor's own buttons with scripted dialogs:
// the first save asks, a plain save writes in place, an outside change stops
// the next plain save, save as asks again.
// setup: (for i in $(seq 1200); do if [ -e touch-me.png ]; then printf ' ' >> hero.vintra; touch touched; break; fi; sleep 0.05; done) >/dev/null 2>&1 &
// verify: [ -e touched ] && [ "$(tail -c 1 hero.vintra)" = " " ]
// verify: /usr/bin/python3 -c 'import json,sys; d=json.load(open("copy.vintra")); sys.exit(0 if d["format"]=="kadro" and d["version"]==5 else 1)'
const button = (i) => document.querySelectorAll("nav.file-actions button")[i];
const NEW = 0, OPEN = 1, SAVE = 3, SAVE_AS = 4;
// The buttons are disabled while an action runs; give the click time to start one first.
const idle = async () => {
  await sleep(300);
  return waitUntil(() => button(SAVE) && !button(SAVE).disabled);
};
const dialogs = async () => testHost("dialogLog");

// At start the root asks for a startup project; the buttons wait for that action.
check("file buttons present", await waitUntil(() => button(NEW) && button(OPEN) && button(SAVE) && button(SAVE_AS)));
await idle();

// First save: one dialog, proposing the document's name with ".vintra"; the host adds it to a bare answer.
await testHost("queueDialogAnswers", { answers: ["@FILES@/hero"] });
button(SAVE).click();
check("saved under the chosen name", await waitUntil(() => textOf(".document-name") === "hero"), textOf(".document-name"));
await idle();
let log = await dialogs();
check("one save dialog", log.length === 1 && log[0].kind === "save", log);
check("dialog proposes Untitled with the vintra filter",
  log[0].proposedName === "Untitled.vintra" && filtersOf(log[0]) === "vintra: vintra", log[0]);
check("title carries no unsaved mark", !document.title.startsWith("•"), document.title);

// Plain save: in place, no dialog.
button(SAVE).click();
await idle();
check("plain save asks nothing", (await dialogs()).length === 1, await dialogs());
check("no error after a plain save", !document.querySelector(".error-modal"));

// Reopen the file through the open dialog.
await testHost("queueDialogAnswers", { answers: ["@FILES@/hero.vintra"] });
button(OPEN).click();
await idle();
log = await dialogs();
check("open dialog with two filters", log.length === 2 && log[1].kind === "open" &&
  filtersOf(log[1]) === "vintra: vintra; All files: *", log[1]);
check("reopened file shown", textOf(".document-name") === "hero", textOf(".document-name"));
check("no error after the open", !document.querySelector(".error-modal"), textOf(".error-modal"));

// An outside change: writing touch-me.png makes the watcher append a byte to hero.vintra.
await testHost("queueDialogAnswers", { answers: ["@FILES@/touch-me.png"] });
const exported = await call("export_png", { name: "m", width: 1, height: 1, rgba: [0, 0, 0, 0] });
check("export wrote the marker", exported.status === 200 && exported.body === "true", exported);
await sleep(1000);
button(SAVE).click();
const refused = await waitUntil(() => document.querySelector(".error-modal") !== null);
const message = textOf(".error-modal .modal-body") ?? "";
check("outside change refuses the plain save", refused && (message.includes("Save as") || message.includes("另存为")), message);
check("and asks no dialog", (await dialogs()).length === 3, await dialogs());
document.querySelector(".error-modal .modal-actions button")?.click();
await waitUntil(() => document.querySelector(".error-modal") === null);

// Save as always asks.
await testHost("queueDialogAnswers", { answers: ["@FILES@/copy.vintra"] });
button(SAVE_AS).click();
check("saved as copy", await waitUntil(() => textOf(".document-name") === "copy"), textOf(".document-name"));
log = await dialogs();
check("save as asked once more", log.length === 4 && log[3].kind === "save" && log[3].proposedName === "Untitled.vintra", log);
return result();
