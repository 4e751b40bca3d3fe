// Page script for the Xvfb screenshot (run by xvfb-screenshot.sh through the
// program's test hook, after tests/e2e/prelude.js): paints a few pixels with
// synthetic pointer events, zooms to 6400 %, pans the painted pixels to the
// client point (600, 400) with the middle button and waits for the shot.
const canvas = await waitUntil(() => document.querySelector(".pixel-canvas"));
check("the canvas is shown", canvas);
const pointer = (target, type, x, y, button = 0, buttons = 1) =>
  target.dispatchEvent(new PointerEvent(type, { bubbles: true, cancelable: true, composed: true, clientX: x, clientY: y, button, buttons, pointerId: 1, pointerType: "mouse", isPrimary: true }));
const clientOf = (x, y) => {
  const box = canvas.getBoundingClientRect();
  return [box.left + ((x + 0.5) / canvas.width) * box.width, box.top + ((y + 0.5) / canvas.height) * box.height];
};
const stroke = (points) => {
  const [first, ...rest] = points.map(([x, y]) => clientOf(x, y));
  pointer(canvas, "pointerdown", ...first);
  for (const p of rest) pointer(canvas, "pointermove", ...p);
  const last = rest.length ? rest[rest.length - 1] : first;
  pointer(canvas, "pointerup", ...last, 0, 0);
};
// The root is busy for a moment after start (the startup project request); the canvas refuses input meanwhile.
await waitUntil(() => !document.querySelector(".canvas-viewport.is-busy") && document.querySelector('.pixel-surface[data-cursor="pencil"]'));
await sleep(500);
stroke([[14, 14], [17, 14]]);
stroke([[14, 15], [14, 17]]);
stroke([[16, 16]]);
stroke([[17, 17]]);
await sleep(200);
const painted = (x, y) => canvas.getContext("2d").getImageData(x, y, 1, 1).data[3] === 255;
check("the strokes painted", painted(14, 14) && painted(17, 14) && painted(14, 17) && painted(17, 17) && !painted(15, 15), [painted(14, 14), painted(17, 17)]);
const zoomValue = document.querySelector(".canvas-toolbar .zoom-value");
for (let i = 0; i < 20 && zoomValue.textContent !== "6400%"; i++) {
  zoomValue.nextElementSibling.click();
  await sleep(60);
}
check("zoom 6400%", zoomValue.textContent === "6400%", zoomValue.textContent);
await sleep(300);
// Middle-button pan: the painted block's corner (14, 14) to the client point (600, 400).
const viewport = document.querySelector(".canvas-viewport");
const [sx, sy] = clientOf(15, 15);
pointer(viewport, "pointerdown", sx, sy, 1, 4);
pointer(viewport, "pointermove", (sx + 600) / 2, (sy + 400) / 2, -1, 4);
pointer(viewport, "pointermove", 600, 400, -1, 4);
pointer(viewport, "pointerup", 600, 400, 1, 0);
await sleep(300);
const [cx, cy] = clientOf(15, 15);
check("the block is under the shot point", Math.abs(cx - 600) < 2 && Math.abs(cy - 400) < 2, [cx, cy]);
check("the surface scales without smoothing", getComputedStyle(canvas).imageRendering === "pixelated", getComputedStyle(canvas).imageRendering);
check("the pencil cursor is an image", getComputedStyle(canvas).cursor.startsWith("url("), getComputedStyle(canvas).cursor.slice(0, 40));
// The window title tells the shell to take its screenshot now; the shell
// renames the window behind the program's back once it has the shot.
await settle(windowOp("setTitle", { title: "canvas-shot-ready" }));
const shotTaken = async () => /"canvas-shot-taken"/.test(await testHost("windowProperties", { label: "main" }));
const shotEnd = Date.now() + 90000;
while (!(await shotTaken()) && Date.now() < shotEnd) await sleep(200);
return result();
