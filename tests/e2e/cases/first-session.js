// A new user's first session in the real program, through the editor's own
// buttons and keys (keys pressed on the window through GTK): a new canvas,
// strokes on two layers and three frames, a tag played with P, Ctrl+S, the
// project opened again, a sprite sheet imported, the animation exported as a
// GIF and an atlas bundle, and a frame copied with Ctrl+Shift+C. Every file is
// then read by other programs (tests/e2e/scenario.py).
// setup: /usr/bin/python3 "$E2E_DIR/scenario.py" make
// verify: /usr/bin/python3 "$E2E_DIR/scenario.py" check
const until = async (test, what, ms = 30000) => {
  if (!(await waitUntil(test, ms))) throw new Error(`timed out waiting for ${what}`);
};
const button = (text, scope = document) => [...scope.querySelectorAll("button")].find((b) => b.textContent.trim() === text || b.getAttribute("aria-label") === text);
const modal = (className) => document.querySelector(`dialog.${className}`);
const setInput = (input, value) => {
  Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(input, String(value));
  input.dispatchEvent(new Event("input", { bubbles: true }));
};
const status = () => textOf(".status-text");
const exportButton = () => document.querySelector(".app-header .export-button");
// Every file button is disabled while an action runs.
const idle = async () => {
  await sleep(200);
  await until(() => exportButton() && !exportButton().disabled, "an idle editor");
};
// A key reaches the page through the window system some time after pressKey
// answers; its release comes after the press has been handled.
let keysReleased = 0;
window.addEventListener("keyup", () => keysReleased++, true);
const key = async (name, modifiers = "") => {
  const before = keysReleased;
  check(`${modifiers}${modifiers ? "+" : ""}${name} pressed`, await testHost("pressKey", { key: name, modifiers }));
  await until(() => keysReleased > before, `the page to see ${name}`);
};
const frameCards = () => [...document.querySelectorAll(".frame-card")];
const layerCount = () => Number(textOf(".layer-count"));
const exportAs = async (file, formatIndex) => {
  exportButton().click();
  await until(() => modal("export-modal"), "the export dialog");
  modal("export-modal").querySelector('button[role="combobox"]').click();
  await sleep(50);
  document.querySelectorAll('.choice-menu [role="option"]')[formatIndex].click();
  await sleep(50);
  await testHost("queueDialogAnswers", { answers: [`@FILES@/${file}`] });
  modal("export-modal").querySelector(".modal-actions .primary").click();
  await idle();
  return status();
};

await until(() => document.querySelector(".pixel-canvas") && document.querySelector(".language-button"), "the editor");
await idle();
if (document.querySelector(".language-button").textContent !== "EN") document.querySelector(".language-button").click();
await until(() => button("New"), "English labels");

// A new 16 x 16 canvas named walker.
button("New").click();
await until(() => modal("new-canvas-modal"), "the new canvas dialog");
const [nameField, widthField, heightField] = modal("new-canvas-modal").querySelectorAll("input");
setInput(nameField, "walker");
setInput(widthField, 16);
setInput(heightField, 16);
button("Create canvas").click();
await until(() => textOf(".document-size") === "16 × 16 px" && textOf(".document-name") === "walker", "the new canvas");

// Layer 1 on frame 1 in palette colour 2, layer 2 in colour 5, then two more frames.
await key("2");
strokeOnCanvas(0.1, 0.9, 8);
button("Add layer").click();
await until(() => layerCount() === 2, "a second layer");
await key("5");
strokeOnCanvas(0.3, 0.6, 4);
for (const colour of ["3", "4"]) {
  button("Add frame").click();
  await key(colour);
  strokeOnCanvas(0.2, 0.8, 6);
}
check("two layers and three frames", layerCount() === 2 && frameCards().length === 3, [layerCount(), frameCards().length]);
check("unsaved", document.title.startsWith("• walker"), document.title);

// Frames 2 and 3 become the tag "walk", which playback then loops.
frameCards()[1].click();
frameCards()[2].dispatchEvent(new MouseEvent("click", { bubbles: true, shiftKey: true }));
await until(() => frameCards().filter((card) => card.getAttribute("aria-pressed") === "true").length === 2, "two selected frames");
button("Animation tags").click();
await until(() => modal("tag-modal"), "the tag dialog");
setInput(modal("tag-modal").querySelector('input[type="text"]'), "walk");
button("Save tag").click();
await until(() => !modal("tag-modal"), "the tag dialog to close");
check("the tag marks frames 2 and 3", frameCards().map((card) => card.dataset.tagged).join() === "false,true,true");
await key("p");
await until(() => textOf(".canvas-footnote") === "Looping animation", "playback");
const shown = new Set();
await waitUntil(() => {
  shown.add(textOf(".preview-caption")?.split(" / ")[0]);
  return shown.size >= 2;
}, 5000);
check("playback loops the tag's frames only", [...shown].sort().join() === "Frame 2,Frame 3", [...shown]);
await key("p");
await until(() => textOf(".canvas-footnote") !== "Looping animation", "playback to stop");

// Ctrl+S saves through the save dialog; opening the file again brings it all back.
await testHost("queueDialogAnswers", { answers: ["@FILES@/walker.vintra"] });
await key("s", "control");
await until(() => status() === "Project saved", "the save");
check("saved: the title loses its dot", document.title === "walker — vintra", document.title);
await testHost("queueDialogAnswers", { answers: ["@FILES@/walker.vintra"] });
button("Open").click();
await until(() => status() === "Project opened", "the open");
check("reopened with its layers, frames and tag", layerCount() === 2 && frameCards().length === 3 && frameCards()[2].dataset.tagged === "true",
  [layerCount(), frameCards().length]);

// A 4-cell sprite sheet becomes a new project of four frames.
await testHost("queueDialogAnswers", { answers: ["@FILES@/sheet.png"] });
button("Import assets").click();
await until(() => document.querySelector(".import-sources"), "the import menu");
[...document.querySelectorAll(".import-sources button")].find((b) => b.textContent.startsWith("Import PNG")).click();
await until(() => modal("import-modal")?.querySelector(".slice-pane"), "the import dialog");
const field = (label) => [...modal("import-modal").querySelectorAll("label")].find((l) => l.textContent.trim().startsWith(label))?.querySelector("input");
field("Sprite sheet").click();
await until(() => field("Frame width"), "the grid fields");
setInput(field("Frame width"), 16);
setInput(field("Frame height"), 16);
await until(() => modal("import-modal").querySelector(".import-summary")?.textContent.startsWith("4 of 4 frames"), "the 4 cells");
button("Import", modal("import-modal")).click();
await until(() => !modal("import-modal") && frameCards().length === 4, "the imported sheet");
check("the sheet is a new, unsaved document", textOf(".document-name") === "sheet" && document.title === "• sheet — vintra", document.title);
// Saved under a new name (the status line shows what an action did only while nothing is unsaved).
await testHost("queueDialogAnswers", { answers: ["@FILES@/sheet.vintra"] });
await key("S", "control+shift");
await until(() => status() === "Project saved", "the save as");

// The animation as a GIF and as an atlas bundle.
check("GIF exported", (await exportAs("sheet.gif", 5)) === "GIF exported", status());
check("atlas exported", (await exportAs("sheet-atlas.zip", 6)) === "Spritesheet bundle exported", status());

// Frame 1, whole (no selection), to the system clipboard with Ctrl+Shift+C; another program reads it.
frameCards()[0].click();
await until(() => textOf(".canvas-caption")?.endsWith("Frame 1"), "frame 1");
await key("C", "control+shift");
await until(() => status() === "Image copied to system clipboard", "the copy");
const read = await testHost("xclip", { mode: "out", target: "image/png", path: "@FILES@/clipboard.png" });
check("xclip reads a PNG from the clipboard", read.status === 0, read.status);
check("no error on the way", !document.querySelector(".error-modal"), textOf(".error-modal .modal-body"));
return result();
