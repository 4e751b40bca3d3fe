// Pixelisation benchmark in headless Chromium: a 1024 x 1024 photo reduced to
// 256 colours with dithering in the real worker, from the call to the result
// on the page (copying the image in, median cut, mapping, handing it back).
// Baseline from the same run: the same image mapped to a fixed two-colour
// palette without dithering, which is the worker round trip and little else.
// Run: node e2e/pixelize/pixelize.bench.mjs (from frontend/).
import { openPixelizePage } from "./browser.mjs";

const RUNS = Number(process.env.PIXELIZE_BENCH_RUNS ?? 7);

async function series(page, options) {
  // One run first to load and compile the worker's code.
  await page.evaluate((o) => window.pixelize.time(1024, o), options);
  const times = [];
  for (let i = 0; i < RUNS; i++) times.push((await page.evaluate((o) => window.pixelize.time(1024, o), options)).ms);
  times.sort((a, b) => a - b);
  return { median: times[Math.floor(times.length / 2)], max: times[times.length - 1] };
}

const { page, close } = await openPixelizePage();
try {
  const full = await series(page, { colors: 256, dither: true });
  const base = await series(page, { palette: ["#000000", "#ffffff"], dither: false });
  const line = (what, t) => `${what.padEnd(52)} median ${t.median.toFixed(0).padStart(5)} ms   max ${t.max.toFixed(0).padStart(5)} ms`;
  console.log(line("1024x1024 to 256 colours, dithered (target <= 1000)", full));
  console.log(line("baseline: 1024x1024 to 2 fixed colours, no dither", base));
} finally {
  await close();
}
