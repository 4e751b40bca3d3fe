// Shared set-up of the panel browser tests and benchmarks: a build of the
// panels test page (the whole editor root) behind a static server and
// headless Chromium.
import { build, preview } from "vite";
import { launchChromium } from "../chromium.mjs";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { serveBuilt } from "../serve-built.mjs";

const frontend = resolve(fileURLToPath(new URL("../..", import.meta.url)));

/**
 * For tests a quick unminified build of the test page (see serve-built.mjs);
 * for benchmarks (`production`) a minified production build, as shipped.
 */
async function serve(production) {
  if (!production) {
    const server = await serveBuilt(["e2e/panels/harness.html"]);
    return { url: server.url("e2e/panels/harness.html"), stop: server.close, outDir: null };
  }
  const outDir = mkdtempSync(join(tmpdir(), "vintra-panels-build-"));
  await build({
    root: frontend,
    configFile: join(frontend, "vite.config.ts"),
    logLevel: "error",
    build: { outDir, emptyOutDir: true, rollupOptions: { input: { harness: join(frontend, "e2e/panels/harness.html") } } },
  });
  const server = await preview({
    root: frontend,
    configFile: join(frontend, "vite.config.ts"),
    logLevel: "error",
    build: { outDir },
    preview: { host: "127.0.0.1", port: 0 },
  });
  return { url: `http://127.0.0.1:${server.httpServer.address().port}/e2e/panels/harness.html`, stop: () => server.close(), outDir };
}

export async function openBrowser({ production = false } = {}) {
  const server = await serve(production);
  const url = server.url;
  const { context, close: closeBrowser } = await launchChromium("panels", { viewport: { width: 1280, height: 900 } });
  const openPage = async (beforeLoad) => {
    const page = await context.newPage();
    page.on("pageerror", (error) => console.error("page error:", error.message));
    if (beforeLoad) await beforeLoad(page);
    await page.goto(url, { timeout: 120000 });
    await page.waitForFunction(() => window.harness !== undefined && document.querySelector(".frame-card") !== null, null, { timeout: 60000 });
    return page;
  };
  const close = async () => {
    await closeBrowser();
    await server.stop().catch(() => undefined);
    if (server.outDir) rmSync(server.outDir, { recursive: true, force: true });
  };
  return { openPage, close };
}
