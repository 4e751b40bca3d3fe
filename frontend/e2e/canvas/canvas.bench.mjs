// Canvas benchmarks in headless Chromium: time from a pointer move to the
// painted frame while drawing with a size-32 round pencil on large documents,
// and while panning at zoom 64 in tile mode. Prints p50 / p95 / max in ms.
// Run: node e2e/canvas/canvas.bench.mjs (from frontend/).
import { clientOf, openHarness, reset } from "./browser.mjs";

const MOVES = Number(process.env.CANVAS_BENCH_MOVES ?? 240);

/** Fills every cel with a noisy, partly transparent pattern so blending does real work. */
async function fillDocument(page) {
  await page.evaluate(() => {
    const e = window.harness.engine;
    let seed = 12345;
    for (const frame of e.document.frames) {
      for (const cel of frame.cels) {
        for (let i = 0; i < cel.length; i++) {
          seed = (seed * 1103515245 + 12345) >>> 0;
          cel[i] = (seed & 0xffffff00) | (seed % 3 === 0 ? 0 : seed % 3 === 1 ? 0x80 : 0xff);
        }
      }
    }
    e.document.layers.forEach((layer, i) => {
      if (i % 2 === 1) layer.opacity = 0.7;
    });
    e.invalidate();
    e.emit();
  });
}

/** Records, for every pointer move, the time until the frame that shows it has been produced. */
async function startProbe(page) {
  await page.evaluate(() => {
    const samples = [];
    window.__samples = samples;
    window.addEventListener(
      "pointermove",
      () => {
        const start = performance.now();
        requestAnimationFrame(() => {
          const channel = new MessageChannel();
          channel.port1.onmessage = () => samples.push(performance.now() - start);
          channel.port2.postMessage(0);
        });
      },
      true,
    );
  });
}

async function takeSamples(page) {
  await page.evaluate(() => new Promise((r) => setTimeout(r, 100)));
  return page.evaluate(() => window.__samples.splice(0));
}

function summary(name, samples) {
  const sorted = samples.slice().sort((a, b) => a - b);
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  const line = `${name}: n=${sorted.length} p50=${at(0.5).toFixed(2)} ms p95=${at(0.95).toFixed(2)} ms max=${sorted[sorted.length - 1].toFixed(2)} ms`;
  console.log(line);
  return { p95: at(0.95) };
}

async function pencilRun(page, name, width, height, options) {
  await reset(page, width, height, options);
  await fillDocument(page);
  await page.evaluate(([frame]) => {
    const e = window.harness.engine;
    e.setCurrent(frame, Math.min(1, e.document.layers.length - 1));
    const s = window.harness.store.getState();
    s.setColor("#3366cc");
    s.setBrushSize(32);
    s.setBrushTip("circle");
    if (window.__onion) s.toggleOnion();
  }, [options.frame ?? 0]);
  if (options.onion) await page.evaluate(() => window.harness.store.getState().onion || window.harness.store.getState().toggleOnion());
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  await startProbe(page);
  const centre = await clientOf(page, Math.floor(width / 2), Math.floor(height / 2));
  const box = await page.evaluate(() => {
    const b = document.querySelector(".canvas-viewport").getBoundingClientRect();
    return { w: b.width, h: b.height };
  });
  const radius = Math.min(box.w, box.h) * 0.3;
  await page.mouse.move(centre.x + radius, centre.y);
  await takeSamples(page);
  await page.mouse.down();
  for (let i = 1; i <= MOVES; i++) {
    const angle = (i / MOVES) * Math.PI * 4;
    await page.mouse.move(centre.x + Math.cos(angle) * radius, centre.y + Math.sin(angle) * radius * 0.8);
  }
  await page.mouse.up();
  return summary(name, await takeSamples(page));
}

const { page, close } = await openHarness();
try {
  await pencilRun(page, "pencil 32 round, 1024x1024 x 4 layers", 1024, 1024, { layers: 4, zoom: 0.5 });
  await pencilRun(page, "pencil 32 round, 362x362 x 32 layers", 362, 362, { layers: 32, zoom: 1 });
  await pencilRun(page, "pencil 32 round, 1024x1024, onion 3 back", 1024, 1024, {
    frames: 4,
    frame: 3,
    zoom: 0.5,
    onion: { previous: 3, next: 0, opacity: 40, style: "tinted" },
  });

  // Panning at zoom 64 in tile mode, with the middle button.
  await reset(page, 64, 64, { zoom: 64 });
  await fillDocument(page);
  await page.evaluate(() => {
    const s = window.harness.store.getState();
    s.toggleTiled();
  });
  await page.evaluate(() => new Promise((r) => setTimeout(r, 50)));
  await page.evaluate(() => window.harness.store.getState().setView({ zoom: 64, panX: 0, panY: 0 }));
  await startProbe(page);
  await page.mouse.move(450, 400);
  await takeSamples(page);
  await page.mouse.down({ button: "middle" });
  for (let i = 1; i <= MOVES; i++) await page.mouse.move(450 + Math.sin(i / 10) * 300, 400 + Math.cos(i / 13) * 200);
  await page.mouse.up({ button: "middle" });
  const moved = await page.evaluate(() => window.harness.store.getState().panX !== 0);
  if (!moved) throw new Error("the pan did not move");
  summary("pan at zoom 64, tile mode, 64x64 document", await takeSamples(page));
} finally {
  await close();
}

// The same stroke inside the whole editor window (panels, timeline, inspector), for comparison.
{
  const editor = await openHarness("/e2e/canvas/app-harness.html?width=1024&height=1024&layers=4");
  try {
    const { page } = editor;
    await page.waitForTimeout(1000);
    await fillDocument(page);
    await page.evaluate(() => {
      window.harness.engine.setCurrent(0, 1);
      const s = window.harness.store.getState();
      s.setBrushSize(32);
      s.setBrushTip("circle");
      s.setView({ zoom: 0.5, panX: 0, panY: 0 });
    });
    await page.waitForTimeout(300);
    await startProbe(page);
    const centre = await page.evaluate(() => {
      const b = document.querySelector(".pixel-canvas").getBoundingClientRect();
      return { x: b.left + b.width / 2, y: b.top + b.height / 2 };
    });
    await page.mouse.move(centre.x + 120, centre.y);
    await takeSamples(page);
    await page.mouse.down();
    for (let i = 1; i <= MOVES; i++) {
      const angle = (i / MOVES) * Math.PI * 4;
      await page.mouse.move(centre.x + Math.cos(angle) * 120, centre.y + Math.sin(angle) * 100);
    }
    await page.mouse.up();
    summary("pencil 32 round, 1024x1024 x 4 layers, whole editor window", await takeSamples(page));
  } finally {
    await editor.close();
  }
}
