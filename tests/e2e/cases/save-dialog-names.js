// Every save dialog of the editor, opened through its own buttons with the
// real GTK chooser: the name the chooser proposes and the filters it offers
// are read off the chooser itself, then it is cancelled. The document is
// named "Walk: 像素", which a file name cannot hold as it stands.
const fileButton = (i) => document.querySelectorAll("nav.file-actions button")[i];
const NEW = 0, SAVE = 3, SAVE_AS = 4;
const exportButton = () => document.querySelector(".app-header .export-button");
const exportDialog = () => document.querySelector("dialog.export-modal");
const palettes = () => document.querySelector("dialog.palette-modal");
const idle = async () => {
  await sleep(300);
  return waitUntil(() => exportButton() && !exportButton().disabled && !textOf(".status-text")?.includes("Working") &&
    (!palettes() || !palettes().querySelector(".palette-dialog-body").disabled));
};
const setValue = (element, value, event) => {
  Object.getOwnPropertyDescriptor(Object.getPrototypeOf(element), "value").set.call(element, value);
  element.dispatchEvent(new Event(event, { bubbles: true }));
};

// The export dialog's formats, in the order it offers them.
const FORMAT = { vintra: 0, current: 1, sheet: 2, c: 3, zip: 4, gif: 5, atlas: 6, piskel: 7 };
const exportAs = async (format) => {
  exportButton().click();
  await waitUntil(() => exportDialog());
  exportDialog().querySelector('button[role="combobox"]').click();
  await waitUntil(() => document.querySelectorAll('.choice-menu [role="option"]').length > FORMAT[format]);
  document.querySelectorAll('.choice-menu [role="option"]')[FORMAT[format]].click();
  await sleep(50);
  exportDialog().querySelector(".modal-actions .primary").click();
};
const exportPalette = async (format) => {
  if (!palettes()) {
    document.querySelector(".palette-panel [aria-label='Manage palettes']").click();
    await waitUntil(() => palettes());
  }
  palettes().querySelector('.palette-files button[role="combobox"]').click();
  const option = await waitUntil(() =>
    [...document.querySelectorAll('.choice-menu [role="option"]')].find((item) => item.textContent.endsWith(`(.${format})`)));
  option.click();
  await waitUntil(() => palettes().querySelector("select[aria-label='File format']").value === format);
  [...palettes().querySelectorAll("button")].find((button) => button.textContent.trim() === "Export palette file").click();
};

const NAME = "Walk_ 像素";
const PROJECT = "vintra: *.[vV][iI][nN][tT][rR][aA]";
const PNG = "PNG: *.[pP][nN][gG]";
const table = [
  { dialog: "project save", open: () => fileButton(SAVE).click(), name: `${NAME}.vintra`, filters: PROJECT },
  { dialog: "project save as", open: () => fileButton(SAVE_AS).click(), name: `${NAME}.vintra`, filters: PROJECT },
  { dialog: "export as project", open: () => exportAs("vintra"), name: `${NAME}.vintra`, filters: PROJECT },
  { dialog: "PNG, current frame", open: () => exportAs("current"), name: `${NAME}.png`, filters: PNG },
  { dialog: "PNG, sheet", open: () => exportAs("sheet"), name: `${NAME}-spritesheet.png`, filters: PNG },
  { dialog: "C source", open: () => exportAs("c"), name: "kadro_walk.c", filters: "C source: *.[cC]" },
  { dialog: "frame ZIP", open: () => exportAs("zip"), name: `${NAME}-frames.zip`, filters: "Individual PNG frames: *.[zZ][iI][pP]" },
  { dialog: "GIF", open: () => exportAs("gif"), name: `${NAME}.gif`, filters: "GIF: *.[gG][iI][fF]" },
  { dialog: "atlas bundle", open: () => exportAs("atlas"), name: `${NAME}-spritesheet.zip`, filters: "Spritesheet PNG + JSON: *.[zZ][iI][pP]" },
  { dialog: "exchange project", open: () => exportAs("piskel"), name: `${NAME}.piskel`,
    filters: "vintra compatibility project: *.[pP][iI][sS][kK][eE][lL]" },
  { dialog: "palette, GIMP", open: () => exportPalette("gpl"), name: "Default palette.gpl", filters: "Palette: *.[gG][pP][lL]" },
  { dialog: "palette, JSON", open: () => exportPalette("json"), name: "Default palette.json", filters: "Palette: *.[jJ][sS][oO][nN]" },
  { dialog: "palette, JASC-PAL", open: () => exportPalette("pal"), name: "Default palette.pal", filters: "Palette: *.[pP][aA][lL]" },
  { dialog: "palette, Paint.NET", open: () => exportPalette("txt"), name: "Default palette.txt", filters: "Palette: *.[tT][xX][tT]" },
];

check("the editor is up", await waitUntil(() => exportButton() && fileButton(SAVE_AS)));
await idle();
if (document.documentElement.lang !== "en") document.querySelector(".language-button").click();
check("English", await waitUntil(() => document.documentElement.lang === "en"));

fileButton(NEW).click();
await waitUntil(() => document.querySelector("dialog.new-canvas-modal"));
setValue(document.querySelector("dialog.new-canvas-modal input[type='text']"), "Walk: 像素", "input");
await sleep(50);
document.querySelector("dialog.new-canvas-modal .modal-actions .primary").click();
check("the new document is named", await waitUntil(() => textOf(".document-name") === "Walk: 像素"), textOf(".document-name"));
await idle();

await testHost("realDialogs", { on: true });
for (const row of table) {
  const shown = testHost("cancelNextChooser");
  await row.open();
  const chooser = await shown;
  const finished = await idle();
  const seen = { name: chooser?.currentName, filters: patternsOf(chooser), selected: chooser?.selectedFilter };
  check(`${row.dialog}: proposes "${row.name}" and offers ${row.filters}`,
    seen.name === row.name && seen.filters === row.filters && seen.selected === row.filters.split(":")[0], seen);
  check(`${row.dialog}: a modal save dialog of the editor's window that confirms replacing a file`,
    chooser?.transientFor === "main" && chooser?.modal && chooser?.overwriteConfirmation, chooser);
  check(`${row.dialog}: cancelling ends the action without a message`,
    finished && !document.querySelector(".error-modal") && (!palettes() || palettes().querySelector(".palette-feedback").textContent === ""),
    textOf(".error-modal .modal-body") ?? textOf(".palette-feedback"));
}
return result();
