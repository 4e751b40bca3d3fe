// Browser tests of the canvas: real pointer, wheel and key events in headless
// Chromium against the test page; pixels are read back from the 1:1 drawing
// surface. Run: node e2e/canvas/canvas.e2e.mjs (from frontend/).
import { clientOf, openHarness, reset } from "./browser.mjs";

const RED = "ff0000ff";

const cases = [];
const test = (name, run) => cases.push({ name, run });

function expectEqual(actual, expected, what) {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  if (a !== e) throw new Error(`${what}: expected ${e}, got ${a}`);
}

async function useRed(page) {
  await page.evaluate(() => window.harness.store.getState().setColor("#ff0000"));
}

async function drag(page, from, to, { escapeBeforeRelease = false, steps = 6, hold } = {}) {
  const a = await clientOf(page, from[0], from[1]);
  const b = await clientOf(page, to[0], to[1]);
  if (hold) await page.keyboard.down(hold);
  await page.mouse.move(a.x, a.y);
  await page.mouse.down();
  await page.mouse.move(b.x, b.y, { steps });
  if (escapeBeforeRelease) await page.keyboard.press("Escape");
  await page.mouse.up();
  if (hold) await page.keyboard.up(hold);
}

const surface = (page, x, y) => page.evaluate(([px, py]) => window.harness.surfacePixel(px, py), [x, y]);
const tools = (page, script) => page.evaluate(`(() => { const s = window.harness.store.getState(); ${script} })()`);

test("a pencil drag paints and enables undo", async (page) => {
  await reset(page, 16, 16, { zoom: 24 });
  await useRed(page);
  await drag(page, [2, 3], [7, 3]);
  for (let x = 2; x <= 7; x++) expectEqual(await surface(page, x, 3), RED, `pixel ${x},3`);
  expectEqual(await surface(page, 8, 3), "00000000", "pixel 8,3");
  expectEqual(await page.evaluate(() => window.harness.engine.canUndo), true, "undo available");
  const undo = await page.evaluate(() => {
    window.harness.engine.undo();
    return window.harness.surfacePixel(4, 3);
  });
  expectEqual(undo, "00000000", "after undo");
});

test("the same drag with Escape before release leaves nothing", async (page) => {
  await reset(page, 16, 16, { zoom: 24 });
  await useRed(page);
  await drag(page, [2, 3], [7, 3], { escapeBeforeRelease: true });
  for (let x = 2; x <= 7; x++) expectEqual(await surface(page, x, 3), "00000000", `pixel ${x},3`);
  expectEqual(await page.evaluate(() => window.harness.engine.canUndo), false, "no history");
});

test("Shift-rectangle gives a square", async (page) => {
  await reset(page, 16, 16, { zoom: 24 });
  await useRed(page);
  await tools(page, 's.setTool("rectangle")');
  await drag(page, [2, 2], [9, 5], { hold: "Shift" });
  expectEqual(
    [await surface(page, 9, 9), await surface(page, 2, 9), await surface(page, 9, 2), await surface(page, 9, 10), await surface(page, 5, 5)],
    [RED, RED, RED, "00000000", "00000000"],
    "square corners",
  );
});

test("a tile-mode stroke wraps", async (page) => {
  await reset(page, 16, 16, { zoom: 8 });
  await useRed(page);
  await tools(page, "s.toggleTiled()");
  await page.waitForFunction(() => document.querySelector(".pixel-canvas").width === 48);
  await drag(page, [14, 8], [17, 8]);
  const painted = await page.evaluate(() => {
    const cel = window.harness.engine.pixels;
    const out = [];
    cel.forEach((v, i) => v && out.push(`${i % 16},${Math.floor(i / 16)}`));
    return out;
  });
  expectEqual(painted, ["14,8", "15,8", "0,8", "1,8"].sort((a, b) => Number(a.split(",")[0]) - Number(b.split(",")[0])), "painted cells");
  // Every tile shows it: the centre tile and the one to its right.
  expectEqual([await surface(page, 16 + 0, 16 + 8), await surface(page, 32 + 15, 16 + 8)], [RED, RED], "tiles");
});

test("Alt-click picks a colour and keeps the pencil", async (page) => {
  await reset(page, 16, 16, { zoom: 24 });
  await page.evaluate(() => {
    const e = window.harness.engine;
    e.setPixel(4, 4, 0x3399ccff);
    e.endStroke();
    e.invalidate();
    e.emit();
  });
  const p = await clientOf(page, 4, 4);
  await page.keyboard.down("Alt");
  await page.mouse.click(p.x, p.y);
  await page.keyboard.up("Alt");
  expectEqual(await tools(page, "return [s.color, s.colorAlpha, s.tool]"), ["#3399cc", 255, "pencil"], "sampled");
});

test("a locked layer shows the blocked cursor while select still works", async (page) => {
  await reset(page, 16, 16, { zoom: 24 });
  await page.evaluate(() => window.harness.engine.updateLayer(0, { locked: true }));
  await page.waitForFunction(() => document.querySelector(".pixel-surface").dataset.cursor === "blocked");
  const cursor = await page.evaluate(() => getComputedStyle(document.querySelector(".pixel-canvas")).cursor);
  expectEqual(cursor, "not-allowed", "cursor");
  await drag(page, [1, 1], [3, 3]);
  expectEqual(await page.evaluate(() => window.harness.engine.pixels.some((v) => v !== 0)), false, "nothing painted");
  await tools(page, 's.setTool("select")');
  const selectCursor = await page.evaluate(() => getComputedStyle(document.querySelector(".pixel-canvas")).cursor);
  expectEqual(selectCursor, "crosshair", "select cursor");
  await drag(page, [1, 1], [4, 3]);
  expectEqual(await page.evaluate(() => window.harness.engine.selection), { x: 1, y: 1, width: 4, height: 3 }, "selection");
  await page.waitForSelector('[data-testid="selection-outline"]');
});

test("tool cursors are images with a fallback", async (page) => {
  await reset(page, 16, 16, { zoom: 24 });
  const cursor = await page.evaluate(() => getComputedStyle(document.querySelector(".pixel-canvas")).cursor);
  if (!/^url\("data:image\/svg\+xml.*"\) 3 17, crosshair$/.test(cursor)) throw new Error(`pencil cursor: ${cursor.slice(0, 80)}`);
});

test("wand and lasso selections", async (page) => {
  await reset(page, 16, 16, { zoom: 24 });
  await page.evaluate(() => {
    const e = window.harness.engine;
    for (let x = 0; x < 5; x++) e.setPixel(x, 2, 0xff0000ff);
    e.endStroke();
    e.invalidate();
    e.emit();
  });
  await tools(page, 's.setTool("select"); s.setSelectionOptions({ selectionTool: "wand" })');
  const p = await clientOf(page, 2, 2);
  await page.mouse.click(p.x, p.y);
  expectEqual(await page.evaluate(() => window.harness.engine.selection), { x: 0, y: 2, width: 5, height: 1 }, "wand");
  await tools(page, 's.setSelectionOptions({ selectionTool: "lasso" })');
  const points = [[8, 8], [14, 8], [14, 14], [8, 14]];
  const clients = [];
  for (const [x, y] of points) clients.push(await clientOf(page, x, y));
  await page.mouse.move(clients[0].x, clients[0].y);
  await page.mouse.down();
  for (const c of clients.slice(1)) await page.mouse.move(c.x, c.y, { steps: 5 });
  await page.waitForSelector(".lasso-preview");
  await page.mouse.up();
  const lasso = await page.evaluate(() => {
    const s = window.harness.engine.selection;
    return { x: s.x, y: s.y, width: s.width, height: s.height };
  });
  expectEqual(lasso, { x: 8, y: 8, width: 7, height: 7 }, "lasso");
});

test("paste switches to move and moves the pasted pixels", async (page) => {
  await reset(page, 16, 16, { zoom: 24 });
  await page.evaluate(() => {
    const e = window.harness.engine;
    e.setPixel(1, 1, 0xff0000ff);
    e.endStroke();
    e.invalidate();
    e.setSelection({ x: 1, y: 1, width: 1, height: 1 });
  });
  await page.click('[data-action="copy"]');
  await page.click('[data-action="paste"]');
  expectEqual(await tools(page, "return [s.tool, s.moveWhole]"), ["move", false], "tool");
  const at = await page.evaluate(() => ({ x: window.harness.engine.selection.x, y: window.harness.engine.selection.y }));
  await drag(page, [at.x, at.y], [at.x + 5, at.y + 4]);
  expectEqual(await surface(page, at.x + 5, at.y + 4), RED, "moved pixel");
  expectEqual(await page.evaluate(() => window.harness.engine.selection.x), at.x + 5, "selection follows");
});

test("wheel zoom keeps the pixel under the pointer", async (page) => {
  await reset(page, 32, 32, { zoom: 8 });
  const p = await clientOf(page, 3, 5);
  await page.mouse.move(p.x, p.y);
  await page.mouse.wheel(0, -120);
  await page.waitForFunction(() => window.harness.store.getState().zoom === 12);
  const under = await page.evaluate(([x, y]) => {
    const box = document.querySelector(".pixel-canvas").getBoundingClientRect();
    return [Math.floor(((x - box.left) / box.width) * 32), Math.floor(((y - box.top) / box.height) * 32)];
  }, [p.x, p.y]);
  expectEqual(under, [3, 5], "pixel under the pointer");
  // A horizontal scroll neither zooms nor scrolls.
  await page.mouse.wheel(120, 0);
  expectEqual(await page.evaluate(() => [window.harness.store.getState().zoom, window.scrollX]), [12, 0], "horizontal wheel");
});

test("a wheel that counts in lines or pages zooms one level per event", async (page) => {
  await reset(page, 32, 32, { zoom: 8 });
  const p = await clientOf(page, 3, 5);
  // Chromium's input driver sends pixel deltas only; such wheels (and other
  // browsers' mice) send these events, which go through the page's own dispatch.
  const zooms = await page.evaluate(([x, y]) => {
    const target = document.querySelector(".pixel-canvas");
    const seen = [];
    for (const [deltaY, deltaMode] of [[-1, 1], [-3, 1], [1, 1], [-1, 2], [0.25, 2]]) {
      const event = new WheelEvent("wheel", { deltaY, deltaMode, clientX: x, clientY: y, bubbles: true, cancelable: true });
      const scrolled = target.dispatchEvent(event);
      seen.push([window.harness.store.getState().zoom, scrolled]);
    }
    return seen;
  }, [p.x, p.y]);
  expectEqual(zooms, [[12, false], [16, false], [12, false], [16, false], [12, false]], "zoom after each event, and no scrolling");
});

test("Space in a text input types a space and does not arm panning", async (page) => {
  await reset(page, 16, 16, { zoom: 12 });
  await page.click(".harness-text");
  await page.keyboard.type("a b");
  expectEqual(await page.inputValue(".harness-text"), "a b", "typed");
  expectEqual(await page.evaluate(() => document.querySelector(".canvas-viewport").classList.contains("pan-ready")), false, "not armed");
});

test("Space held over the canvas pans instead of drawing", async (page) => {
  await reset(page, 16, 16, { zoom: 12 });
  await page.evaluate(() => document.activeElement?.blur());
  await page.keyboard.down("Space");
  await page.waitForFunction(() => document.querySelector(".canvas-viewport").classList.contains("pan-ready"));
  await drag(page, [2, 2], [8, 2]);
  await page.keyboard.up("Space");
  const state = await page.evaluate(() => [window.harness.store.getState().panX > 0, window.harness.engine.canUndo]);
  expectEqual(state, [true, false], "panned, nothing painted");
});

test("the eyedropper badge shows the sampled colour, and transparency", async (page) => {
  await reset(page, 16, 16, { zoom: 24 });
  await page.evaluate(() => {
    const e = window.harness.engine;
    e.setPixel(2, 2, 0x11aa33ff);
    e.endStroke();
    e.invalidate();
    e.emit();
  });
  await tools(page, 's.setTool("eyedropper")');
  const p = await clientOf(page, 2, 2);
  await page.mouse.move(p.x, p.y);
  await page.waitForSelector(".tool-color-badge");
  const badge = await page.evaluate(() => {
    const b = document.querySelector(".tool-color-badge");
    return [b.dataset.sampledRgba, b.dataset.transparent, b.getAttribute("aria-label"), document.querySelector(".tool-pixel-hover").dataset.kind];
  });
  expectEqual(badge, ["11aa33ff", "false", "Sampled color #11AA33", "eyedropper"], "badge");
  const q = await clientOf(page, 9, 9);
  await page.mouse.move(q.x, q.y);
  await page.waitForSelector('.tool-color-badge[data-transparent="true"]');
  expectEqual(await page.evaluate(() => document.querySelector(".tool-color-badge").getAttribute("aria-label")), "Transparent pixel", "label");
});

test("the fill marker hides outside the selection unless exact replace is on", async (page) => {
  await reset(page, 16, 16, { zoom: 24 });
  await page.evaluate(() => window.harness.engine.setSelection({ x: 0, y: 0, width: 4, height: 4 }));
  await tools(page, 's.setTool("fill")');
  const inside = await clientOf(page, 1, 1);
  await page.mouse.move(inside.x, inside.y);
  await page.waitForSelector('.tool-pixel-hover[data-kind="fill"]');
  const outside = await clientOf(page, 10, 10);
  await page.mouse.move(outside.x, outside.y);
  await page.waitForFunction(() => !document.querySelector(".tool-pixel-hover"));
  await tools(page, "s.setExactReplace(true)");
  await page.mouse.move(outside.x + 2, outside.y);
  await page.waitForSelector('.tool-pixel-hover[data-kind="fill"]');
});

test("onion skin shows the previous frame tinted under the current one", async (page) => {
  await reset(page, 8, 8, { zoom: 24, frames: 2, onion: { previous: 1, next: 0, opacity: 50, style: "tinted" } });
  await page.evaluate(() => {
    const e = window.harness.engine;
    e.document.frames[0].cels[0][0] = 0xff0000ff;
    e.setCurrent(1, 0);
    e.invalidate();
    e.emit();
    window.harness.store.getState().toggleOnion();
  });
  await page.waitForFunction(() => window.harness.surfacePixel(0, 0) !== "00000000");
  expectEqual(await surface(page, 0, 0), "70d9d580", "tinted neighbour at half opacity");
  expectEqual(await page.evaluate(() => window.harness.engine.composite()[0]), 0, "the document is untouched");
});

test("a masked selection is outlined along its mask", async (page) => {
  await reset(page, 300, 20, { zoom: 2 });
  await page.evaluate(() => {
    const mask = new Uint8Array(300 * 20);
    for (let i = 0; i < mask.length; i += 2) mask[i] = 1;
    mask[1] = 1;
    window.harness.engine.setSelection({ x: 0, y: 0, width: 300, height: 20, mask });
  });
  await page.waitForSelector(".selection-outline.masked-selection canvas");
  const mask = await page.evaluate(() => {
    const c = document.querySelector(".selection-outline canvas");
    const d = c.getContext("2d").getImageData(0, 0, 1, 1).data;
    return [c.width, c.height, c.dataset.resolution, Array.from(d).join(",")];
  });
  expectEqual(mask, [299 * 6, 20 * 6, "6", "185,255,242,255"], "mask surface (the box shrinks to the selected columns)");
});

test("in tile mode a selection drag outside the centre tile does nothing", async (page) => {
  await reset(page, 16, 16, { zoom: 8 });
  await tools(page, 's.toggleTiled(); s.setTool("select")');
  await page.waitForFunction(() => document.querySelector(".pixel-canvas").width === 48);
  await drag(page, [-10, 2], [-4, 6]);
  expectEqual(await page.evaluate(() => window.harness.engine.selection), null, "outside");
  await drag(page, [2, 2], [5, 6]);
  expectEqual(await page.evaluate(() => window.harness.engine.selection), { x: 2, y: 2, width: 4, height: 5 }, "inside");
});

const { page, close } = await openHarness();
let failed = 0;
for (const c of cases) {
  try {
    await c.run(page);
    console.log(`ok   ${c.name}`);
  } catch (error) {
    failed++;
    console.log(`FAIL ${c.name}\n     ${error.message}`);
  }
}
await close();
console.log(`${cases.length - failed}/${cases.length} passed`);
process.exit(failed === 0 ? 0 : 1);
