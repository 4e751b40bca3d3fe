// First session of the crash case (run by recovery-first-session.sh, not a
// case of its own): draw one stroke on the canvas and stay open until the
// runner kills the program.
const until = async (test, ms = 20000) => {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    if (test()) return true;
    await sleep(50);
  }
  return false;
};
await until(() => document.querySelector("canvas.pixel-canvas[tabindex]"));
await sleep(500);
const canvas = document.querySelector("canvas.pixel-canvas[tabindex]");
const box = canvas.getBoundingClientRect();
const at = (fx, fy) => ({ clientX: box.left + box.width * fx, clientY: box.top + box.height * fy });
const pointer = (type, where) =>
  canvas.dispatchEvent(new PointerEvent(type, { bubbles: true, cancelable: true, pointerId: 1, isPrimary: true,
    pointerType: "mouse", button: 0, buttons: type === "pointerup" ? 0 : 1, ...where }));
pointer("pointerdown", at(0.2, 0.5));
for (let i = 1; i <= 10; i++) pointer("pointermove", at(0.2 + i * 0.05, 0.5));
pointer("pointerup", at(0.7, 0.5));
// The autosaver writes the draft; the runner kills the program once it is on disk.
await sleep(120000);
return { pass: false, reason: "not killed" };
