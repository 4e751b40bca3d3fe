// Pixelisation through the editor's own controls in the real program: Import
// assets, Image to pixel art, the reference image opened by the host, a live
// result for the options typed, then the image import dialog with the result
// as a new document; the reference image is released on the way.
// setup: /usr/bin/python3 -c 'from PIL import Image; im = Image.new("RGB", (400, 200), (30, 60, 200)); [im.putpixel((x, y), (250, 20, 20)) for x in range(200) for y in range(200)]; im.save("photo.jpg", quality=95)'
const until = async (test, what, ms = 30000) => {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    if (test()) return true;
    await sleep(20);
  }
  throw new Error(`timed out waiting for ${what}; the dialog says "${status()}"`);
};
const buttonWithText = (text, scope = document) => [...scope.querySelectorAll("button")].find((b) => b.textContent.trim() === text);
const pixelizeDialog = () => document.querySelector("dialog.pixelize-modal");
const importDialog = () => document.querySelector("dialog.import-modal");
const status = () => pixelizeDialog()?.querySelector(".pixelize-status")?.textContent ?? "";
const field = (label) => [...pixelizeDialog().querySelectorAll("label")].find((l) => l.textContent.trim().startsWith(label))?.querySelector("input");
const setField = (input, value) => {
  Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(input, String(value));
  input.dispatchEvent(new Event("input", { bubbles: true }));
};

await until(() => document.querySelector(".language-button"), "the editor");
if (document.documentElement.lang !== "en") document.querySelector(".language-button").click();
await until(() => buttonWithText("Import assets") && !buttonWithText("Import assets").disabled, "an idle editor");

await testHost("queueDialogAnswers", { answers: [null, "@FILES@/photo.jpg"] });
const openSource = async () => {
  buttonWithText("Import assets").click();
  await until(() => document.querySelector(".import-sources"), "the import menu");
  [...document.querySelectorAll(".import-sources button")].find((b) => b.textContent.startsWith("Image to pixel art")).click();
};
await openSource();
await until(() => buttonWithText("Import assets") && !buttonWithText("Import assets").disabled, "the cancelled open to end");
check("a cancelled open shows no dialog", !pixelizeDialog() && !document.querySelector(".error-modal"));

await openSource();
await until(() => pixelizeDialog(), "the pixelisation dialog");
check("the source line", pixelizeDialog().querySelector(".pixelize-source").textContent === "photo · 400 × 200 px", pixelizeDialog().querySelector(".pixelize-source").textContent);
// The smooth resampling mixes a few colours at the border of the two halves.
await until(() => /^128 × 64 px · \d+ colors$/.test(status()), "the first result");

setField(field("Width (px)"), 40);
check("keep ratio fits the height", field("Height (px)").value === "20", field("Height (px)").value);
await until(() => /^40 × 20 px · \d+ colors$/.test(status()), "the result for 40 x 20");
buttonWithText("Use this result").click();
await until(() => importDialog(), "the image import dialog");
check("titled for a converted image", importDialog().querySelector("h2").textContent === "Import converted image", importDialog().querySelector("h2").textContent);
buttonWithText("Import", importDialog()).click();
await until(() => !importDialog(), "the import dialog to close");
await until(() => document.querySelector(".document-size")?.textContent === "40 × 20 px", "the imported document");

const expired = await call("resize_pixel_source", { id: 2, width: 4, height: 2, method: "smooth" });
check("the reference image was released", expired.body === "pixelSourceExpired", expired);
check("no error", !document.querySelector(".error-modal"), document.querySelector(".error-modal")?.textContent);
return result();
