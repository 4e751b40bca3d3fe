// The browser build's drafts while a window with unsaved work sits idle: the
// whole editor page in headless Chromium, the largest document opened and
// stroked once, three other windows' drafts of the same size in the browser's
// database beside its own. For 30 s the periodic flush checks every 5 s that
// the window's draft is still there; the page's thread must not stall for it.
// Beside it, parsing one stored draft on the page, which a check that listed
// the drafts paid for each of them.
// Run: node e2e/files/recovery-idle.bench.mjs (from frontend/).
import { launchChromium } from "../chromium.mjs";
import { openEditorPage } from "../page-cases.mjs";
import { serveBuilt } from "../serve-built.mjs";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { runInNewContext } from "node:vm";

const IDLE_MS = 30000;
const SETTLE_MS = 5000;
const LARGEST = [1024, 1024, 4, 1];
// The program's page benchmarks' helpers: put in the page, and their
// `projectText` (the largest documents, every cel a different pattern) read here too.
const BENCH_HELPERS = fileURLToPath(new URL("../../../tools/bench.d/lib/big-project.js", import.meta.url));
const projectText = runInNewContext(`${readFileSync(BENCH_HELPERS, "utf8")}; projectText`);

/**
 * Run in the page: waits `ms` and answers the longest stall of the page's
 * thread meanwhile (`watchStalls` of the program's page benchmarks), the
 * lookups of drafts by key, and whether the work is still unsaved.
 */
async function idleFor(ms) {
  let lookups = 0;
  const getKey = IDBObjectStore.prototype.getKey;
  IDBObjectStore.prototype.getKey = function (...args) {
    lookups += 1;
    return getKey.apply(this, args);
  };
  const stopWatch = watchStalls();
  await new Promise((resolve) => setTimeout(resolve, ms));
  const worst = stopWatch();
  IDBObjectStore.prototype.getKey = getKey;
  return { worst, lookups, unsaved: document.title.startsWith("•"), notice: document.querySelector(".recovery-banner[role=alert]")?.textContent ?? null };
}

const scratch = mkdtempSync(join(tmpdir(), "vintra-recovery-idle-"));
const documentPath = join(scratch, "big.vintra");
const server = await serveBuilt(["index.html"]);
const { context, close } = await launchChromium("recovery-idle", { viewport: { width: 1280, height: 900 } });
let failed = false;
try {
  const { page, errors } = await openEditorPage(context, server.url("index.html"));
  await page.getByRole("button", { name: "Open", exact: true }).waitFor({ timeout: 60000 });
  await page.addScriptTag({ path: BENCH_HELPERS });

  // Other windows' drafts, as the page's own store keeps them. Made in the
  // page: the driver's pipe takes no messages of this size.
  await page.evaluate(async (size) => {
    const texts = [1, 2, 3].map(() => projectText(...size));
    const db = await new Promise((resolve, reject) => {
      const request = indexedDB.open("kadro-recovery", 1);
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
    const transaction = db.transaction("drafts", "readwrite");
    texts.forEach((content, n) => {
      const id = `${String(n + 1).padStart(8, "0")}-0000-4000-8000-${String(n + 1).padStart(12, "0")}`;
      transaction.objectStore("drafts").put({ id, content, name: `Other window ${n + 1}`, updatedAt: Date.now() - 60000 });
    });
    await new Promise((resolve, reject) => {
      transaction.oncomplete = resolve;
      transaction.onerror = () => reject(transaction.error);
    });
    db.close();
  }, LARGEST);

  const [chooser] = await Promise.all([page.waitForEvent("filechooser"), page.getByRole("button", { name: "Open", exact: true }).click()]);
  writeFileSync(documentPath, projectText(...LARGEST));
  await chooser.setFiles(documentPath);
  await page.waitForFunction((text) => document.querySelector(".document-size")?.textContent === text, `${LARGEST[0]} × ${LARGEST[1]} px`, { timeout: 120000 });
  await page.getByText("Project opened").waitFor({ timeout: 120000 });

  // The opened document's pictures and cards come after the open itself.
  await page.waitForTimeout(SETTLE_MS);
  const clean = await page.evaluate(idleFor, IDLE_MS);

  // One stroke: the window now keeps a draft of its unsaved work.
  const box = await page.locator("canvas.pixel-canvas[tabindex]").boundingBox();
  const y = box.y + box.height / 2;
  await page.mouse.move(box.x + box.width * 0.3, y);
  await page.mouse.down();
  for (let i = 1; i <= 8; i++) await page.mouse.move(box.x + box.width * (0.3 + 0.05 * i), y);
  await page.mouse.up();
  await page.waitForFunction(() => document.querySelector(".draft-status")?.textContent === "Recovery copy updated", null, { timeout: 120000 });

  const idle = await page.evaluate(idleFor, IDLE_MS);

  // What listing the drafts cost the page for each of them: one stored text parsed.
  const parseMs = await page.evaluate(async () => {
    const db = await new Promise((resolve) => {
      const request = indexedDB.open("kadro-recovery", 1);
      request.onsuccess = () => resolve(request.result);
    });
    const value = await new Promise((resolve) => {
      const request = db.transaction("drafts", "readonly").objectStore("drafts").get("00000001-0000-4000-8000-000000000001");
      request.onsuccess = () => resolve(request.result);
    });
    db.close();
    const start = performance.now();
    JSON.parse(value.content);
    return performance.now() - start;
  });

  if (!idle.unsaved || idle.notice !== null || errors.length > 0) {
    failed = true;
    console.log(`  the idle window went wrong: unsaved ${idle.unsaved}, notice ${idle.notice}, page errors ${errors.join("; ")}`);
  }
  console.log(`  idle 30 s with unsaved work: longest page stall ${idle.worst.toFixed(1)} ms | idle 30 s, nothing unsaved: ${clean.worst.toFixed(1)} ms | target ≤ 50`);
  console.log(`  checks of the window's draft meanwhile: ${idle.lookups} lookups by key`);
  console.log(`  baseline, one stored draft of the largest document parsed on the page (JSON.parse alone): ${parseMs.toFixed(1)} ms`);
} finally {
  await close();
  await server.close();
  rmSync(scratch, { recursive: true, force: true });
}
if (failed) process.exit(1);
