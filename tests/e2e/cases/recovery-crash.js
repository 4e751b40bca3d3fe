// Crash recovery in the real program: a first session draws, autosaves its
// draft and is killed with SIGKILL; this session offers the draft, restores
// it as an unsaved document with no file, and deletes it.
// setup: bash "$E2E_DIR/recovery-first-session.sh"
// verify: [ "$(cat first-session.state)" = killed ]
// verify: [ "$(ls ../data/app.vintra.editor/recovery | grep -c kadro)" = 1 ]
const list = async () => JSON.parse((await call("list_recoveries")).body);
// The answer is the project text as a JSON string.
const readDraft = async (id) => JSON.parse(JSON.parse((await call("read_recovery", { id })).body));

const before = await list();
check("the killed session's draft is on disk", before.records.length === 1, before);
const left = before.records[0];
const leftText = await readDraft(left.id);

check("the notice offers the draft", await waitUntil(() => /1/.test(textOf(".recovery-banner") ?? "")), textOf(".recovery-banner"));
// The notice's buttons wait while an action runs (the startup project is
// asked for as one): a press meanwhile is dropped.
const view = await waitUntil(() => document.querySelector(".recovery-banner button:not(:disabled)"));
view.click();
check("the dialog lists it", await waitUntil(() => document.querySelectorAll(".recovery-record").length === 1));
const entry = document.querySelector(".recovery-record");
const buttons = [...entry.querySelectorAll("button")];
buttons[buttons.length - 1].click(); // restore, the primary action

// Restored: unsaved, tied to no file, and written again as this window's own draft.
check("the restored document is unsaved", await waitUntil(() => document.title.startsWith("•")), document.title);
check("the dialog closed", await waitUntil(() => !document.querySelector(".recovery-modal")));
const own = await waitUntil(async () => (await list()).records.length === 2);
const after = await list();
check("this window now keeps its own draft", own, after);
const mine = after.records.find((record) => record.id !== left.id);
const mineText = mine ? await readDraft(mine.id) : null;
check("the drawing came back", mineText && JSON.stringify(mineText.frames[0].cels) === JSON.stringify(leftText.frames[0].cels) &&
  leftText.frames[0].cels[0].some((pixel) => pixel !== 0), { left: leftText.frames[0].cels[0].filter(Boolean).length });

// With no file, the next save asks where to write (the scripted dialog cancels).
// The restore is one action until its draft is written and the list shows it
// a moment before the action ends; a press of Save meanwhile would be dropped.
const save = document.querySelectorAll("nav.file-actions button")[3];
check("the restore has ended", await waitUntil(() => !save.disabled));
save.click();
check("saving opens the save dialog", await waitUntil(async () => (await testHost("dialogLog")).some((d) => d.kind === "save")));

// Delete the left-behind draft from the dialog, after its confirmation.
await waitUntil(() => !save.disabled);
check("the notice still offers the old draft", await waitUntil(() => document.querySelector(".recovery-banner button")));
document.querySelector(".recovery-banner button").click();
await waitUntil(() => document.querySelector(".recovery-record"));
const record = document.querySelector(".recovery-record");
[...record.querySelectorAll("button")][0].click(); // delete
await waitUntil(() => record.querySelectorAll("button").length === 2 && record.querySelector("button.danger"));
record.querySelector("button.danger").click();
check("the old draft is gone", await waitUntil(async () => !(await list()).records.some((r) => r.id === left.id)), await list());
check("the dialog shows no copies", await waitUntil(() => document.querySelectorAll(".recovery-record").length === 0));
return result();
