// Importing a sprite sheet through the editor's own controls in the real
// program: Import assets, Import PNG, the dialog cut by frame size, then the
// frames in the timeline; and a PNG of the document's size as a new layer.
// setup: /usr/bin/python3 -c 'from PIL import Image, ImageDraw; im = Image.new("RGBA", (64, 32)); d = ImageDraw.Draw(im); [d.rectangle((x * 16 + 2, y * 16 + 3, x * 16 + 9 + x, y * 16 + 12), fill=(40 * x, 200, 60 * y, 255)) for x in range(4) for y in range(2)]; im.save("walk.png"); Image.new("RGBA", (16, 16), (9, 8, 7, 255)).save("tile.png")'
const until = async (test, what, ms = 30000) => {
  if (!(await waitUntil(test, ms))) throw new Error(`timed out waiting for ${what}`);
};
const buttonWithText = (text, scope = document) => [...scope.querySelectorAll("button")].find((b) => b.textContent.trim() === text);
const dialog = () => document.querySelector("dialog.import-modal");
const field = (label) => [...dialog().querySelectorAll("label")].find((l) => l.textContent.trim().startsWith(label))?.querySelector("input");
const setField = (input, value) => {
  Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(input, String(value));
  input.dispatchEvent(new Event("input", { bubbles: true }));
};
const importPng = async (file) => {
  await until(() => buttonWithText("Import assets") && !buttonWithText("Import assets").disabled, "an idle editor");
  await testHost("queueDialogAnswers", { answers: [`@FILES@/${file}`] });
  buttonWithText("Import assets").click();
  await until(() => document.querySelector(".import-sources"), "the import menu");
  [...document.querySelectorAll(".import-sources button")].find((b) => b.textContent.startsWith("Import PNG")).click();
  await until(() => dialog()?.querySelector(".slice-pane"), "the import dialog");
};

await until(() => document.querySelector(".language-button"), "the editor");
if (document.documentElement.lang !== "en") document.querySelector(".language-button").click();
await until(() => buttonWithText("Import assets"), "English labels");

await importPng("walk.png");
check("source line", dialog().querySelector(".import-source-line").textContent === "walk · 64 × 32 px", dialog().querySelector(".import-source-line").textContent);
field("Sprite sheet").click();
await until(() => field("Frame width"), "the grid fields");
setField(field("Frame width"), 16);
setField(field("Frame height"), 16);
await until(() => dialog().querySelector(".import-summary").textContent === "8 of 8 frames · 16 × 16 px", "the 4 x 2 grid");
buttonWithText("Import", dialog()).click();
await until(() => !dialog(), "the dialog to close");
await until(() => document.querySelector(".document-size")?.textContent === "16 × 16 px", "the imported document");
check("one frame per cell", document.querySelectorAll(".frame-card").length === 8, document.querySelectorAll(".frame-card").length);
check("named after the file", document.querySelector(".document-name")?.textContent === "walk", document.querySelector(".document-name")?.textContent);
check("unsaved", document.querySelector(".dirty-dot") !== null);

const layerCount = () => Number(document.querySelector(".layer-count")?.textContent);
const layersBefore = layerCount();
await importPng("tile.png");
const layerChoice = field("New layer in current frame");
check("a PNG of the document's size may become a layer", layerChoice && !layerChoice.disabled);
layerChoice.click();
await until(() => layerChoice.checked, "the layer target");
buttonWithText("Import", dialog()).click();
await until(() => !dialog(), "the dialog to close");
await until(() => layerCount() === layersBefore + 1, "a new layer");
check("a layer was added", layerCount() === 2, layerCount());
check("no error", !document.querySelector(".error-modal"), document.querySelector(".error-modal")?.textContent);
return result();
