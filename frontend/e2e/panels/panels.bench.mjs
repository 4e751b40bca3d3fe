// Timeline benchmarks in headless Chromium on the whole editor root, with
// the largest document the limits allow as 128 frames (64x64, 8 layers):
// - playback at 10 ms per frame: steps per second reached against the 100
//   asked for, and the longest gap between two shown frames;
// - stroke latency with the 128 cards mounted against a timeline of one card:
//   the main thread's time from a pointer move until the page is idle again
//   (event, engine, every re-render), p50 / p95 / max.
// Run: node e2e/panels/panels.bench.mjs (from frontend/).
import { openBrowser } from "./browser.mjs";

const PLAY_MS = Number(process.env.PANELS_BENCH_PLAY_MS ?? 4000);
const MOVES = Number(process.env.PANELS_BENCH_MOVES ?? 200);

async function largestTimeline(page, frames = 128) {
  await page.evaluate((count) => window.harness.reset(count, 8, 64), frames);
  await page.waitForSelector(`.frame-card[data-frame-id="f${frames - 1}"]`);
  await page.evaluate(() => {
    const engine = window.harness.engine;
    let seed = 99;
    for (const frame of engine.document.frames) {
      frame.durationMs = 10;
      for (const cel of frame.cels) {
        for (let i = 0; i < cel.length; i++) {
          seed = (seed * 1103515245 + 12345) >>> 0;
          cel[i] = (seed & 0xffffff00) | (seed % 3 === 0 ? 0 : seed % 3 === 1 ? 0x80 : 0xff);
        }
      }
    }
    engine.document.layers.forEach((layer, i) => {
      if (i % 2 === 1) layer.opacity = 0.7;
    });
    engine.invalidate();
    engine.emit();
  });
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
}

async function playback(page) {
  await largestTimeline(page);
  await page.evaluate(() => {
    const times = [];
    window.__steps = times;
    new MutationObserver((records) => {
      for (const record of records) {
        if (record.target.classList.contains("playing") && !record.oldValue?.includes("playing")) times.push(performance.now());
      }
    }).observe(document.querySelector(".frame-strip"), { subtree: true, attributes: true, attributeFilter: ["class"], attributeOldValue: true });
  });
  await page.locator(".timeline").getByRole("button", { name: "Play animation" }).click();
  await page.waitForTimeout(PLAY_MS);
  await page.locator(".timeline").getByRole("button", { name: "Pause animation" }).click();
  const times = await page.evaluate(() => window.__steps);
  // The first second warms the composite cache; measure the rest.
  const steady = times.filter((t) => t >= times[0] + 1000);
  const elapsed = (steady[steady.length - 1] - steady[0]) / 1000;
  const rate = (steady.length - 1) / elapsed;
  const gaps = [];
  for (let i = 1; i < steady.length; i++) gaps.push(steady[i] - steady[i - 1]);
  gaps.sort((a, b) => a - b);
  const at = (q) => gaps[Math.min(gaps.length - 1, Math.floor(q * gaps.length))];
  let longest = 0;
  for (let i = 1; i < times.length; i++) longest = Math.max(longest, times[i] - times[i - 1]);
  console.log(
    `playback 128 frames 64x64x8 at 10 ms: ${rate.toFixed(1)} steps/s of 100 asked (${rate.toFixed(1)} %), ` +
      `gap p50 ${at(0.5).toFixed(1)} ms p95 ${at(0.95).toFixed(1)} ms, longest ${longest.toFixed(1)} ms over ${times.length} steps`,
  );
}

function summary(name, samples) {
  const sorted = samples.slice().sort((a, b) => a - b);
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  console.log(`${name}: n=${sorted.length} p50=${at(0.5).toFixed(2)} ms p95=${at(0.95).toFixed(2)} ms max=${sorted[sorted.length - 1].toFixed(2)} ms`);
  return at(0.5);
}

/** Main-thread milliseconds per pointer move of one circular pencil stroke. */
async function strokeLatency(page) {
  await page.evaluate(() => {
    const samples = [];
    window.__samples = samples;
    window.__probe = (event) => {
      const start = performance.now();
      const channel = new MessageChannel();
      channel.port1.onmessage = () => samples.push(performance.now() - start);
      channel.port2.postMessage(0);
    };
    window.addEventListener("pointermove", window.__probe, true);
  });
  const box = await page.locator(".canvas-stage .pixel-canvas").first().boundingBox();
  const cx = box.x + box.width / 2;
  const cy = box.y + box.height / 2;
  const radius = Math.min(box.width, box.height) * 0.35;
  await page.mouse.move(cx + radius, cy);
  await page.mouse.down();
  for (let i = 1; i <= MOVES; i++) {
    const angle = (i / MOVES) * Math.PI * 6;
    await page.mouse.move(cx + Math.cos(angle) * radius, cy + Math.sin(angle) * radius);
  }
  await page.mouse.up();
  await page.waitForTimeout(100);
  const samples = await page.evaluate(() => {
    window.removeEventListener("pointermove", window.__probe, true);
    return window.__samples.splice(0);
  });
  return samples.slice(5);
}

const { openPage, close } = await openBrowser({ production: true });
try {
  const page = await openPage();
  await playback(page);

  // Alternating rounds, so a change in the machine's load hits both sides alike.
  const pooled = { 128: [], 1: [] };
  for (let round = 0; round < 3; round++) {
    for (const frames of [1, 128]) {
      await largestTimeline(page, frames);
      await page.evaluate((current) => window.harness.engine.setCurrent(current, 3), frames - 1);
      pooled[frames].push(...(await strokeLatency(page)));
    }
  }
  const mounted = summary("stroke, 128 cards mounted", pooled[128]);
  const single = summary("stroke, one card", pooled[1]);
  console.log(`stroke p50 with 128 cards: ${((mounted / single - 1) * 100).toFixed(1)} % from one card`);
} finally {
  await close();
}
