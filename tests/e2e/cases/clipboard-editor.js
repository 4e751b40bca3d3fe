// The system clipboard from the editor, as a user reaches it: a drawn frame
// with a rectangle selection is copied through the header's clipboard dialog
// and another program (xclip) reads exactly the selected pixels; then an
// image another program put there is pasted as a new layer at the selection.
// setup: /usr/bin/python3 -c "from PIL import Image; i = Image.new('RGBA', (8, 4)); i.putdata([((x * 31) % 256, (y * 60) % 256, 200, 255) for y in range(4) for x in range(8)]); i.save('pasted.png')"
const canvas = () => document.querySelector("canvas.pixel-canvas[tabindex]");
const clipboardButton = () => document.querySelector("nav.file-actions .system-clipboard-button");
const clipboardDialog = () => document.querySelector("dialog.clipboard-modal");
/** Pointer events over the canvas from one document pixel's centre to another's. */
const drag = (from, to) => {
  const box = canvas().getBoundingClientRect();
  const size = { width: canvas().width, height: canvas().height };
  const at = ([x, y]) => ({ clientX: box.left + ((x + 0.5) / size.width) * box.width, clientY: box.top + ((y + 0.5) / size.height) * box.height });
  const send = (type, where, held) =>
    canvas().dispatchEvent(new PointerEvent(type, { bubbles: true, cancelable: true, pointerId: 1, isPrimary: true,
      pointerType: "mouse", button: type === "pointermove" ? -1 : 0, buttons: held, ...where }));
  send("pointerdown", at(from), 1);
  for (let i = 1; i <= 6; i++) send("pointermove", at([from[0] + ((to[0] - from[0]) * i) / 6, from[1] + ((to[1] - from[1]) * i) / 6]), 1);
  send("pointerup", at(to), 0);
};
/** RGBA bytes of a box of the drawing surface (one device pixel per document pixel). */
const surfaceBytes = (x, y, width, height) => [...canvas().getContext("2d").getImageData(x, y, width, height).data];
const decodePng = async (base64) => {
  const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
  const bitmap = await createImageBitmap(new Blob([bytes], { type: "image/png" }));
  const scratch = document.createElement("canvas");
  scratch.width = bitmap.width;
  scratch.height = bitmap.height;
  const context = scratch.getContext("2d");
  context.drawImage(bitmap, 0, 0);
  return { width: bitmap.width, height: bitmap.height, rgba: [...context.getImageData(0, 0, bitmap.width, bitmap.height).data] };
};
const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);

check("the editor is ready", await waitUntil(() => canvas() && clipboardButton() && !clipboardButton().disabled));
await sleep(300);

// Two strokes: the selection takes part of each and transparent pixels around them.
drag([2, 10], [28, 10]);
drag([2, 13], [28, 13]);
document.querySelector('[data-tool="select"]').click();
await sleep(100);
drag([6, 9], [14, 14]);
check("a selection exists", await waitUntil(() => document.querySelector(".selection-bar.has-selection")));

clipboardButton().click();
check("the clipboard dialog opens", await waitUntil(() => clipboardDialog()));
const [copyFrame, copySelection, paste] = clipboardDialog().querySelectorAll(".clipboard-actions button");
check("copying the selection is offered", !copySelection.disabled);
copySelection.click();
check("the dialog closes", await waitUntil(() => !clipboardDialog()));
check("vintra owns an image on the clipboard", await waitUntil(async () => (await call("read_clipboard_image")).body !== "null"));

const read = await testHost("xclip", { mode: "out", target: "image/png", path: "@FILES@/copied.png" });
check("xclip reads a PNG", read.status === 0 && read.base64, { status: read.status });
const copied = await decodePng(read.base64);
check("the copy is the selection's size", copied.width === 9 && copied.height === 6, { width: copied.width, height: copied.height });
const shown = surfaceBytes(6, 9, 9, 6);
check("its pixels are the selected pixels", same(copied.rgba, shown), { copied: copied.rgba.slice(0, 16), shown: shown.slice(0, 16) });
check("the strokes are in it", shown.some((v, i) => i % 4 === 3 && v === 255) && shown.some((v, i) => i % 4 === 3 && v === 0));

// Another program's image, pasted as a layer at the selection.
const offered = await testHost("xclip", { mode: "in", target: "image/png", path: "@FILES@/pasted.png" });
check("xclip offers a PNG", offered.status === 0, offered);
clipboardButton().click();
await waitUntil(() => clipboardDialog());
clipboardDialog().querySelectorAll(".clipboard-actions button")[2].click();
const importDialog = () => document.querySelector("dialog.import-modal");
check("the image import dialog opens", await waitUntil(() => importDialog()));
const layerChoice = importDialog().querySelectorAll('input[name="import-target"]')[1];
check("a layer is offered", !layerChoice.disabled);
layerChoice.click();
await sleep(100);
importDialog().querySelector('button[type="submit"]').click();
check("the dialog closes", await waitUntil(() => !importDialog()));
check("a second layer", await waitUntil(() => document.querySelector(".layer-count")?.textContent === "2"), document.querySelector(".layer-count")?.textContent);
await sleep(300);
const expected = [];
for (let y = 0; y < 4; y++) for (let x = 0; x < 8; x++) expected.push((x * 31) % 256, (y * 60) % 256, 200, 255);
const pasted = surfaceBytes(6, 9, 8, 4);
check("the pasted image sits at the selection's corner", same(pasted, expected), { pasted: pasted.slice(0, 16) });
check("no error", !document.querySelector(".error-modal"));
return result();
