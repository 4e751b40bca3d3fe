// Shared set-up of the pixelisation browser tests and benchmarks: a build of
// the test page behind a static server and headless Chromium.
import { launchChromium } from "../chromium.mjs";
import { serveBuilt } from "../serve-built.mjs";

export async function openPixelizePage() {
  const server = await serveBuilt(["e2e/pixelize/harness.html"]);
  const { context, close: closeBrowser } = await launchChromium("pixelize", { viewport: { width: 900, height: 760 } });
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (error) => errors.push(error.message));
  await page.goto(server.url("e2e/pixelize/harness.html"), { timeout: 120000 });
  await page.waitForFunction(() => window.pixelize !== undefined, null, { timeout: 60000 });
  const close = async () => {
    await closeBrowser();
    await server.close();
  };
  return { page, errors, close };
}
