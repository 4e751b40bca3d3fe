// Every export format through the header's export button and the export
// dialog, with scripted save dialogs; the written files are then read by
// Pillow, ImageMagick, gifsicle, unzip and gcc (tests/e2e/exports.py).
// setup: /usr/bin/python3 "$E2E_DIR/exports.py" make
// verify: /usr/bin/python3 "$E2E_DIR/exports.py" check
const exportButton = () => document.querySelector(".app-header .export-button");
const openButton = () => document.querySelectorAll("nav.file-actions button")[1];
const idle = async () => {
  await sleep(300);
  return waitUntil(() => exportButton() && !exportButton().disabled && !textOf(".status-text")?.includes("Working"));
};
const dialog = () => document.querySelector("dialog.export-modal");
const setInput = (input, value) => {
  Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(input, String(value));
  input.dispatchEvent(new Event("input", { bubbles: true }));
};
// The dialog's selects, in order: format, then scope and direction where shown.
const choose = async (selectIndex, optionIndex) => {
  dialog().querySelectorAll('button[role="combobox"]')[selectIndex].click();
  await sleep(50);
  document.querySelectorAll('.choice-menu [role="option"]')[optionIndex].click();
  await sleep(50);
};
const FORMAT = { vintra: 0, current: 1, sheet: 2, c: 3, zip: 4, gif: 5, atlas: 6, piskel: 7 };
const numbers = () => [...dialog().querySelectorAll('input[type="number"]')];
const submit = () => dialog().querySelector(".modal-actions .primary");

const openProject = async (name) => {
  await testHost("queueDialogAnswers", { answers: [`@FILES@/${name}.vintra`] });
  openButton().click();
  await idle();
  return textOf(".document-name");
};

// Runs one export: open the dialog, set it up, export into `file`, wait for the status.
const exportAs = async (file, format, setUp = async () => {}) => {
  exportButton().click();
  await waitUntil(() => dialog() !== null);
  await choose(0, FORMAT[format]);
  await setUp();
  const pending = textOf("dialog.export-modal .error-message");
  await testHost("queueDialogAnswers", { answers: [`@FILES@/${file}`] });
  submit().click();
  await idle();
  const error = textOf(".error-modal .modal-body");
  if (error) document.querySelector(".error-modal .modal-actions button").click();
  return { status: textOf(".status-text"), error, pending };
};

check("the editor is up", await waitUntil(() => exportButton() && openButton()));
await idle();
if (document.querySelector(".language-button")?.textContent !== "EN") document.querySelector(".language-button").click();
await waitUntil(() => document.querySelector(".language-button")?.textContent === "EN");

check("hero opened", (await openProject("hero")) === "hero", textOf(".document-name"));

let done = await exportAs("current.png", "current");
check("current frame exported", done.status === "PNG exported", done);
done = await exportAs("sheet.png", "sheet");
check("sheet exported", done.status === "PNG exported", done);
done = await exportAs("hero.c", "c");
check("C exported", done.status === "C pixel array exported", done);
done = await exportAs("frames.zip", "zip", async () => {
  setInput(numbers()[0], 2);
  setInput(dialog().querySelector('input[type="text"]'), "帧_");
  dialog().querySelector('input[type="checkbox"]').click();
  await sleep(50);
  dialog().querySelectorAll('input[type="checkbox"]')[1].click();
});
check("split frame ZIP exported", done.status === "Compatibility file exported", done);
done = await exportAs("flat.zip", "zip", () => choose(2, 2));
check("ping-pong frame ZIP exported", done.status === "Compatibility file exported", done);
done = await exportAs("atlas.zip", "atlas", async () => {
  const [columns, scale, padding, spacing] = numbers();
  setInput(columns, 2);
  setInput(scale, 2);
  setInput(padding, 1);
  setInput(spacing, 2);
});
check("atlas exported", done.status === "Spritesheet bundle exported", done);
done = await exportAs("hero.piskel", "piskel");
check("exchange project exported", done.status === "Compatibility file exported", done);
done = await exportAs("copy", "vintra");
check("project copy saved", done.status === "Project saved", done);

let log = await testHost("dialogLog");
const filters = log.map(filtersOf);
check("each format asks with its own filter", JSON.stringify(filters.slice(1)) === JSON.stringify([
  "PNG: png", "PNG: png", "C source: c", "Individual PNG frames: zip", "Individual PNG frames: zip",
  "Spritesheet PNG + JSON: zip", "vintra compatibility project: piskel", "vintra: vintra",
]), filters);
check("suggested names", JSON.stringify(log.slice(1).map((entry) => entry.proposedName)) === JSON.stringify([
  "Hero 像素.png", "Hero 像素-spritesheet.png", "kadro_hero.c", "Hero 像素-frames.zip", "Hero 像素-frames.zip",
  "Hero 像素-spritesheet.zip", "Hero 像素.piskel", "Hero 像素.vintra",
]), log.map((entry) => entry.proposedName));

check("anim opened", (await openProject("anim")) === "anim");
done = await exportAs("anim.gif", "gif");
check("GIF exported", done.status === "GIF exported", done);
check("grad opened", (await openProject("grad")) === "grad");
done = await exportAs("grad.gif", "gif");
check("gradient GIF exported", done.status === "GIF exported", done);

// The host's own checks answer before any dialog.
log = await testHost("dialogLog");
const refused = await call("export_gif", { name: "x", width: 1025, height: 1, frames: [{ rgba: [], durationMs: 100 }] });
check("oversized GIF refused", refused.body === "Invalid GIF dimensions or frame count", refused);
const badFrame = await call("export_gif", { name: "x", width: 1, height: 1, frames: [[[0, 0, 0, 255], 9]] });
check("bad GIF frame refused", badFrame.body === "Invalid GIF frame data", badFrame);
check("no dialog for refusals", (await testHost("dialogLog")).length === log.length);
return result();
