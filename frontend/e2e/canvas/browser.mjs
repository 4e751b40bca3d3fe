// Shared set-up of the canvas browser tests and benchmarks: a build of the
// test page behind a static server and headless Chromium driving it with real
// pointer events.
import { launchChromium } from "../chromium.mjs";
import { serveBuilt } from "../serve-built.mjs";

export async function openHarness(path = "/e2e/canvas/harness.html") {
  const server = await serveBuilt([path.replace(/^\/+/, "").replace(/[?#].*$/, "")]);
  const { context, close: closeBrowser } = await launchChromium("canvas", { viewport: { width: 1100, height: 800 } });
  const page = context.pages()[0] ?? (await context.newPage());
  page.on("pageerror", (error) => console.error("page error:", error.message));
  await page.goto(server.url(path), { timeout: 120000 });
  await page.waitForFunction(() => window.harness !== undefined && document.querySelector(".pixel-canvas") !== null, null, { timeout: 60000 });
  const close = async () => {
    await closeBrowser();
    await server.close().catch(() => undefined);
  };
  return { page, close };
}

/** Client coordinates of the centre of document pixel (x, y) (tile offset included). */
export async function clientOf(page, x, y) {
  return page.evaluate(([px, py]) => {
    const canvas = document.querySelector(".pixel-canvas");
    const box = canvas.getBoundingClientRect();
    const { width, height } = window.harness.engine.document;
    const tiles = window.harness.store.getState().tiled ? 3 : 1;
    const ox = tiles === 3 ? width : 0;
    const oy = tiles === 3 ? height : 0;
    return {
      x: box.left + ((px + ox + 0.5) / (width * tiles)) * box.width,
      y: box.top + ((py + oy + 0.5) / (height * tiles)) * box.height,
    };
  }, [x, y]);
}

export async function reset(page, width, height, options = {}) {
  await page.evaluate(([w, h, o]) => window.harness.reset(w, h, o), [width, height, options]);
  await page.waitForFunction(([w, h]) => {
    const c = document.querySelector(".pixel-canvas");
    return c && window.harness.engine.document.width === w && window.harness.engine.document.height === h && c.width > 0;
  }, [width, height]);
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => r(undefined))));
}
