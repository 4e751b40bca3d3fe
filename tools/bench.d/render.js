// How fast the editor's page shows things in the real program, run in the
// editor's page by tools/bench.d/render.sh after lib/big-project.js: the
// window's first paint after the start, the first and later opening of a
// dialog, a stroke on a 1024x1024 document of 4 layers and a global fill of a
// 1024x1024 canvas, each from the pointer event the window system delivers to
// the frame that shows it. Beside each, a baseline from the same run: the
// same probe with no work behind it.

// The time from `start` until the rendering of the next frame has been done:
// a requestAnimationFrame callback runs before the frame is produced, a
// message posted from it is handled after.
// Channels are held until their message arrives: an unreferenced one may be collected first.
const channels = new Set();
const afterFrame = (then) => {
  const channel = new MessageChannel();
  channels.add(channel);
  channel.port1.onmessage = () => {
    channels.delete(channel);
    then(performance.now());
  };
  channel.port2.postMessage(0);
};
const afterNextFrame = () => new Promise((resolve) => requestAnimationFrame(() => afterFrame(resolve)));

const quantile = (values, q) => {
  const sorted = values.slice().sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
};
const median = (values) => quantile(values, 0.5);

// Pointer events go through the window system: GTK hands them to the web view
// as it would a mouse's. Coordinates are the page's client coordinates.
const pointer = (type, x, y) => testHost("pointer", { type, x, y });

// ---- first paint -------------------------------------------------------------
{
  // The case may start before the page's modules have run.
  await until(() => performance.getEntriesByName("vintra:first-frame").length > 0, "the editor's first frame");
  const start = await testHost("processStart");
  const origin = performance.timeOrigin;
  const mark = (name) => origin + performance.getEntriesByName(name)[0].startTime - start.epochMs;
  figures["first paint after start ms"] = mark("vintra:first-frame");
  figures["  baseline: the page's navigation started (host and web process up) ms"] = origin - start.epochMs;
  figures["  the page's modules had run ms"] = mark("vintra:modules-run");
  figures["  the editor's first render was in the document ms"] = mark("vintra:rendered");
}

await idle();

// ---- dialogs -----------------------------------------------------------------
{
  // Baseline: an empty modal dialog of the page's own, shown and painted.
  const times = [];
  for (let i = 0; i < 5; i++) {
    const dialog = document.createElement("dialog");
    document.body.append(dialog);
    const start = performance.now();
    dialog.showModal();
    times.push((await afterNextFrame()) - start);
    dialog.close();
    dialog.remove();
    await afterNextFrame();
  }
  const emptyDialog = median(times);

  const openDialog = async (label, index) => {
    const target = document.querySelectorAll(".header-end button")[index];
    if (!target) throw new Error(`no button for ${label}`);
    const box = target.getBoundingClientRect();
    const start = performance.now();
    await pointer("move", box.left + box.width / 2, box.top + box.height / 2);
    await pointer("down", box.left + box.width / 2, box.top + box.height / 2);
    await pointer("up", box.left + box.width / 2, box.top + box.height / 2);
    await until(() => document.querySelector("dialog[open]"), `the dialog of "${label}"`);
    const shown = (await afterNextFrame()) - start;
    document.querySelector("dialog[open]").dispatchEvent(new Event("cancel", { cancelable: true }));
    document.querySelector("dialog[open]")?.close();
    await until(() => !document.querySelector("dialog[open]"), "the dialog to close");
    await afterNextFrame();
    return shown;
  };
  // The three buttons at the end of the header, in order; the page speaks the system's language.
  for (const [index, label] of ["appearance", "workspace", "shortcuts"].entries()) {
    figures[`dialog ${label}: first open, click to painted frame ms`] = await openDialog(label, index);
    const again = [];
    for (let i = 0; i < 3; i++) again.push(await openDialog(label, index));
    figures[`  dialog ${label}: later opens, median ms`] = median(again);
  }
  figures["  baseline: an empty modal dialog shown to painted frame, median ms"] = emptyDialog;
}

// ---- a stroke and a global fill on 1024x1024 --------------------------------

// A document of `layers` cels of noise, a third of each transparent and a
// third half transparent, every other layer at 70 % opacity, so every blend
// does real work; or, with `blank`, one empty layer.
function noiseProject(width, height, layers, blank = false) {
  const cells = width * height;
  const parts = [`{"format":"kadro","version":5,"name":"Noise","width":${width},"height":${height},"layers":[`];
  parts.push(Array.from({ length: layers }, (_, l) => `{"id":"L${l}","name":"L${l}","visible":true,"locked":false,"opacity":${l % 2 ? 0.7 : 1}}`).join(","));
  parts.push('],"frames":[{"id":"F0","durationMs":100,"cels":[');
  let seed = 12345;
  for (let l = 0; l < layers; l++) {
    const values = new Array(cells);
    for (let i = 0; i < cells; i++) {
      seed = (Math.imul(seed, 1103515245) + 12345) >>> 0;
      values[i] = blank ? 0 : ((seed & 0xffffff00) | (seed % 3 === 0 ? 0 : seed % 3 === 1 ? 0x80 : 0xff)) >>> 0;
    }
    parts.push((l > 0 ? ",[" : "[") + values.join(",") + "]");
  }
  parts.push("]}]}");
  return parts.join("");
}

async function openProject(name, text) {
  const path = `@FILES@/${name}.vintra`;
  await testHost("queueDialogAnswers", { answers: [path] });
  const written = await raw("save_project_bytes", new TextEncoder().encode(text), { "x-kadro-file-id": "0", "x-kadro-save-as": "true" });
  if (written.status !== 200) throw new Error(`writing the file failed: ${written.body}`);
  await testHost("queueDialogAnswers", { answers: [path] });
  const opening = watchJobStart();
  button(OPEN).click();
  await until(() => opening() || document.querySelector(".discard-modal"), "the open to start");
  document.querySelector(".discard-modal button.danger")?.click();
  await until(opening, "the open to start");
  await idle();
  for (let i = 0; i < 10; i++) await afterNextFrame();
}

// Records, for every pointer move the page receives, the time until the
// frame that shows it, and where it went: the page's own handling of the
// event (listeners on the window see it first and last), the wait for the
// frame and the frame's rendering.
function probeMoves() {
  const samples = [];
  const parts = { handling: [], wait: [], rendering: [] };
  let start = 0;
  const onMove = () => {
    const begin = performance.now();
    start = begin;
    requestAnimationFrame(() => {
      const frame = performance.now();
      afterFrame((end) => {
        samples.push(end - begin);
        parts.wait.push(frame - begin);
        parts.rendering.push(end - frame);
      });
    });
  };
  const onHandled = () => parts.handling.push(performance.now() - start);
  window.addEventListener("pointermove", onMove, true);
  window.addEventListener("pointermove", onHandled, false);
  return () => {
    window.removeEventListener("pointermove", onMove, true);
    window.removeEventListener("pointermove", onHandled, false);
    samples.parts = parts;
    return samples;
  };
}

// Where the drawing canvas shows on the screen: its box clipped to the viewport.
function canvasView() {
  const canvas = document.querySelector("canvas.pixel-canvas[tabindex]").getBoundingClientRect();
  const viewport = document.querySelector(".canvas-viewport").getBoundingClientRect();
  const left = Math.max(canvas.left, viewport.left), right = Math.min(canvas.right, viewport.right);
  const top = Math.max(canvas.top, viewport.top), bottom = Math.min(canvas.bottom, viewport.bottom);
  return { x: (left + right) / 2, y: (top + bottom) / 2, radius: Math.min(right - left, bottom - top) * 0.3, canvas };
}

const MOVES = 240;
// Two turns of a circle round the canvas's middle, at a mouse's 125 events a second.
async function runPath(drag) {
  const { x, y, radius } = canvasView();
  const points = [];
  for (let i = 0; i <= MOVES; i++) {
    const angle = (i / MOVES) * Math.PI * 4;
    points.push(Math.round(x + Math.cos(angle) * radius), Math.round(y + Math.sin(angle) * radius * 0.8));
  }
  const stop = probeMoves();
  await testHost("pointerPath", { points, drag, intervalMs: 8 });
  await afterNextFrame();
  await afterNextFrame();
  return stop();
}

// p95 as the figure, with p50, max, the number of moves and the parts' p50/p95 beside it.
function summarize(name, samples) {
  const parts = Object.entries(samples.parts ?? {})
    .filter(([, values]) => values.length)
    .map(([part, values]) => `${part} ${quantile(values, 0.5).toFixed(0)}/${quantile(values, 0.95).toFixed(0)}`);
  figures[`${name} p95 ms`] = quantile(samples, 0.95);
  figures[`${name.replace(/^( *).*$/, "$1")}  (p50 ${quantile(samples, 0.5).toFixed(0)}, max ${Math.max(...samples).toFixed(0)}, ${samples.length} moves; p50/p95 of ${parts.join(", ")})`] = "";
}

{
  await openProject("noise", noiseProject(1024, 1024, 4));
  document.querySelector('.tool-rail button[aria-label$="(B)"], button[aria-label$="(B)"]').click();
  await afterNextFrame();
  const size = document.querySelector(".rail-size input[type=range]");
  Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(size, "32");
  size.dispatchEvent(new Event("input", { bubbles: true }));
  document.querySelectorAll(".rail-size .rail-button")[1].click();
  const rows = document.querySelectorAll(".layer-list .layer-row .layer-select");
  rows[rows.length - 2].click();
  for (let i = 0; i < 5; i++) await afterNextFrame();

  // Baseline: the same path over a cover that takes the events and does nothing with them.
  const cover = document.createElement("div");
  cover.style.cssText = "position:fixed;inset:0;z-index:2147483647";
  document.body.append(cover);
  const bare = await runPath(false);
  cover.remove();
  await afterNextFrame();
  const stroke = await runPath(true);
  summarize("stroke, size 32 round, 1024x1024 x 4 layers, pointer move to painted frame:", stroke);
  summarize("  baseline: the same moves with nothing drawn:", bare);
  figures["  canvas width on the screen px (as opened)"] = canvasView().canvas.width;
}

{
  // Baseline: the whole 1024x1024 bitmap put on a canvas of the same size on the screen.
  const { canvas: box } = canvasView();
  const probe = document.createElement("canvas");
  probe.width = probe.height = 1024;
  probe.style.cssText = `position:fixed;left:${box.left}px;top:${box.top}px;width:${box.width}px;height:${box.height}px;z-index:2147483647;image-rendering:pixelated`;
  document.body.append(probe);
  const image = new ImageData(1024, 1024);
  const puts = [];
  for (let i = 0; i < 5; i++) {
    image.data.fill(i * 40);
    const start = performance.now();
    probe.getContext("2d").putImageData(image, 0, 0);
    puts.push((await afterNextFrame()) - start);
  }
  probe.remove();
  const putBaseline = median(puts);

  // A global fill of an empty 1024x1024 canvas: from the click the page gets to
  // the frame in which the canvas shows the colour.
  await openProject("blank", noiseProject(1024, 1024, 1, true));
  document.querySelector('button[aria-label$="(G)"]').click();
  await afterNextFrame();
  const globalFill = [...document.querySelectorAll(".rail-button")].find((b) => ["Fill all matching pixels", "填充全部同色像素"].includes(b.getAttribute("aria-label")));
  globalFill.click();
  for (let i = 0; i < 5; i++) await afterNextFrame();
  const canvas = document.querySelector("canvas.pixel-canvas[tabindex]");
  const context = canvas.getContext("2d");
  const corner = () => context.getImageData(canvas.width - 1, canvas.height - 1, 1, 1).data[3];
  if (corner() !== 0) throw new Error("the blank canvas is not blank");
  let clicked = 0;
  window.addEventListener("pointerdown", () => (clicked = performance.now()), { capture: true, once: true });
  const { x, y } = canvasView();
  await testHost("pointerPath", { points: [Math.round(x), Math.round(y)], drag: true, intervalMs: 1 });
  // The first frame whose rendering starts with the colour on the canvas shows it.
  const shownAt = () =>
    new Promise((resolve) =>
      requestAnimationFrame(() => {
        if (!clicked || corner() === 0) return resolve(0);
        afterFrame(resolve);
      }),
    );
  let shown = 0;
  for (const end = performance.now() + 20000; !shown && performance.now() < end; ) shown = await shownAt();
  if (!shown) throw new Error("the fill did not show");
  figures["global fill of an empty 1024x1024 canvas, click to painted frame ms"] = shown - clicked;
  figures["  baseline: 1024x1024 putImageData to painted frame, median ms"] = putBaseline;
}

return finish();
