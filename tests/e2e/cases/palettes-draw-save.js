// A new user's first colours: one picked in the palette panel's colour
// picker and one from its swatch grid, drawn with the left button; then the
// same for the background slot, drawn with the right button. The saved
// project holds all four colours.
// verify: /usr/bin/python3 -c 'import json,sys; d=json.load(open("drawn.vintra")); got=set(d["frames"][0]["cels"][0]); want={0x123456ff,0x5f9ee9ff,0xabcdefff,0xf2ae6bff}; sys.exit(0 if want <= got else "missing %s" % sorted(hex(v) for v in want-got))'
const panel = () => document.querySelector(".inspector .palette-panel");
const picker = () => panel().querySelector(".color-picker input[type='color']");
const swatch = (index) => panel().querySelector(`.palette-panel-grid .swatch[data-index="${index}"]`);
const saveButton = () => document.querySelectorAll("nav.file-actions button")[3];
// The colour input as the picker dialog leaves it: a new value and an input event.
const pick = (color) => {
  const input = picker();
  Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(input, color);
  input.dispatchEvent(new Event("input", { bubbles: true }));
};
// A horizontal stroke at height `fy` (a fraction of the canvas) with the left (0) or right (2) button.
const stroke = (fy, button) => {
  const canvas = document.querySelector("canvas.pixel-canvas[tabindex]");
  const box = canvas.getBoundingClientRect();
  const buttons = button === 2 ? 2 : 1;
  const at = (fx) => ({ clientX: box.left + box.width * fx, clientY: box.top + box.height * fy });
  const send = (type, where, held) =>
    canvas.dispatchEvent(new PointerEvent(type, { bubbles: true, cancelable: true, pointerId: 1, isPrimary: true,
      pointerType: "mouse", button: type === "pointermove" ? -1 : button, buttons: held, ...where }));
  send("pointerdown", at(0.2), buttons);
  for (let i = 1; i <= 6; i++) send("pointermove", at(0.2 + i * 0.1), buttons);
  send("pointerup", at(0.8), 0);
};
const slotTitle = (slot) => document.querySelector(`.palette-panel .color-slot.${slot}`).title;

check("the palette panel shows the default palette", await waitUntil(() => panel() && panel().querySelectorAll(".swatch").length === 20));
check("the editor is idle", await waitUntil(() => saveButton() && !saveButton().disabled));
await sleep(300);

pick("#123456");
check("the picker sets the foreground colour", await waitUntil(() => slotTitle("primary").includes("#123456")), slotTitle("primary"));
stroke(0.2, 0);
swatch(11).click();
check("a swatch sets the foreground colour", await waitUntil(() => slotTitle("primary").includes("#5F9EE9")), slotTitle("primary"));
check("and shows as selected", swatch(11).getAttribute("aria-pressed") === "true");
stroke(0.4, 0);

document.querySelector(".palette-panel .color-slot.secondary").click();
await sleep(50);
pick("#abcdef");
check("with the background slot active the picker sets the background colour",
  await waitUntil(() => slotTitle("secondary").includes("#ABCDEF · 100%")), slotTitle("secondary"));
check("the foreground colour stays", slotTitle("primary").includes("#5F9EE9"), slotTitle("primary"));
stroke(0.6, 2);
swatch(17).click();
check("a swatch sets the background colour", await waitUntil(() => slotTitle("secondary").includes("#F2AE6B")), slotTitle("secondary"));
stroke(0.8, 2);

await testHost("queueDialogAnswers", { answers: ["@FILES@/drawn"] });
saveButton().click();
check("saved", await waitUntil(() => document.querySelector(".document-name")?.textContent === "drawn"), document.querySelector(".document-name")?.textContent);
check("no error", !document.querySelector(".error-modal"));
return result();
