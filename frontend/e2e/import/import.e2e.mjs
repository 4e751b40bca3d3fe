// Browser tests of the image import dialog: the whole editor page in headless
// Chromium without the desktop host, a PNG sheet chosen through the page's
// file chooser, then slicing, detection in the real worker, editing and
// confirming with real pointer and key events.
// Run: node e2e/import/import.e2e.mjs (from frontend/).
import { encode } from "fast-png";
import { launchChromium } from "../chromium.mjs";
import { expectEqual, openEditorPage, runPageCases } from "../page-cases.mjs";
import { serveBuilt } from "../serve-built.mjs";

/** A 2000x100 sheet: twenty sprites of different sizes, one per 100-pixel cell, on transparency. */
function sheetPng() {
  const width = 2000;
  const height = 100;
  const data = new Uint8Array(width * height * 4);
  for (let i = 0; i < 20; i++) {
    const w = 20 + (i % 5) * 10;
    const h = 30 + (i % 4) * 15;
    const left = i * 100 + 10;
    const top = 90 - h;
    for (let y = top; y < top + h; y++) {
      for (let x = left; x < left + w; x++) data.set([40 + i * 10, 200, 90, 255], (y * width + x) * 4);
    }
  }
  return Buffer.from(encode({ width, height, data, depth: 8, channels: 4 }));
}

const server = await serveBuilt(["index.html"]);
const { context, close: closeBrowser } = await launchChromium("import", { viewport: { width: 1400, height: 1000 } });

let failures = 0;
try {
  const { page, errors } = await openEditorPage(context, server.url("index.html"));
  const button = (name, scope = page) => scope.getByRole("button", { name, exact: true });
  await button("Import assets").waitFor({ timeout: 60000 });
  const dialog = page.locator("dialog.import-modal");
  const summary = () => dialog.locator(".import-summary").textContent();
  const importButton = () => button("Import", dialog);
  const png = sheetPng();

  const openSheet = async () => {
    await button("Import assets").click();
    const [chooser] = await Promise.all([page.waitForEvent("filechooser"), page.locator(".import-sources button", { hasText: "Import PNG" }).click()]);
    expectEqual(await chooser.element().getAttribute("accept"), ".png,image/png", "accept list");
    await chooser.setFiles({ name: "walk.png", mimeType: "image/png", buffer: png });
    await dialog.waitFor();
  };
  const field = (label) => dialog.getByLabel(label, { exact: true });
  const choose = async (label, option) => {
    await dialog.getByRole("combobox", { name: label }).click();
    await page.getByRole("option", { name: option, exact: true }).click();
  };
  const detect = async () => {
    await choose("Slicing", "Detect sprites");
    await button("Detect", dialog).click();
    await page.waitForFunction(() => document.querySelector(".import-summary")?.textContent?.startsWith("20 of 20 frames"));
  };
  const listChecks = () => dialog.locator(".slice-frame-list li input").evaluateAll((inputs) => inputs.map((input) => input.checked));

  const cases = [
    ["a 2000x100 sheet opens as a sheet; more than 128 cells disables Import", async () => {
      await openSheet();
      expectEqual(await dialog.locator(".import-source-line").textContent(), "walk · 2000 × 100 px", "source line");
      expectEqual(await dialog.getByLabel("Single image").isDisabled(), true, "single disabled");
      expectEqual(await dialog.getByLabel("Sprite sheet").isChecked(), true, "sheet chosen");
      // 32 x 32 cells: 62 x 3 = 186 frames.
      expectEqual(await summary(), "Frames must be 1–1024 px, at most 128 frames and 4,194,304 pixels in total.", "limits shown");
      expectEqual(await importButton().isDisabled(), true, "import disabled");
      await field("Frame width").fill("100");
      await field("Frame height").fill("100");
      expectEqual(await summary(), "20 of 20 frames · 100 × 100 px", "a fitting grid");
      expectEqual(await importButton().isDisabled(), false, "import enabled");
      await field("Frame width").fill("10");
      expectEqual(await importButton().isDisabled(), true, "200 columns");
      await page.keyboard.press("Escape");
      await dialog.waitFor({ state: "detached" });
      expectEqual(await page.textContent(".document-size"), "32 × 32 px", "document kept");
    }],
    ["detected sprites keep their exclusions through a delete, and become the frames", async () => {
      await openSheet();
      await detect();
      await dialog.locator(".slice-frame-list li").nth(2).locator("input").uncheck();
      await button("Frame 2", dialog.locator(".slice-frame-list")).click();
      await button("Delete box", dialog).click();
      const checks = await listChecks();
      expectEqual([checks.length, checks[1], checks.filter((c) => !c).length], [19, false, 1], "the former third stays excluded");
      expectEqual(await summary(), "18 of 19 frames · 60 × 75 px", "summary");
      await field("Padding (px)").fill("2");
      await importButton().click();
      await dialog.waitFor({ state: "detached" });
      await page.waitForFunction(() => document.querySelector(".document-size")?.textContent === "64 × 79 px");
      expectEqual(await page.locator(".frame-card").count(), 18, "one frame per included sprite");
    }],
    ["a handle drag resizes by the same screen-to-image scale as a move", async () => {
      await openSheet();
      await detect();
      await button("Focus frame", dialog).click();
      const pane = dialog.locator(".slice-pane");
      const zoom = Number(await pane.getAttribute("data-zoom"));
      if (!(zoom > 2)) throw new Error(`focus should zoom in, zoom ${zoom}`);
      const x0 = Number(await field("X").inputValue());
      const w0 = Number(await field("Frame width").inputValue());
      const handle = await dialog.locator(".slice-handle.handle-e").boundingBox();
      const hx = handle.x + handle.width / 2;
      const hy = handle.y + handle.height / 2;
      // The body: from a point inside the cell, 40 pixels to the left of the east handle.
      await page.mouse.move(hx - 40, hy);
      await page.mouse.down();
      await page.mouse.move(hx - 20, hy, { steps: 4 });
      await page.mouse.move(hx, hy, { steps: 4 });
      await page.mouse.up();
      const moved = Math.round(40 / zoom);
      expectEqual(Number(await field("X").inputValue()), x0 + moved, "moved by 40 screen pixels");
      const after = await dialog.locator(".slice-handle.handle-e").boundingBox();
      const ax = after.x + after.width / 2;
      const ay = after.y + after.height / 2;
      await page.mouse.move(ax, ay);
      await page.mouse.down();
      await page.mouse.move(ax + 40, ay, { steps: 8 });
      await page.mouse.up();
      expectEqual(Number(await field("Frame width").inputValue()), w0 + moved, "widened by the same 40 screen pixels");
      expectEqual(Number(await field("X").inputValue()), x0 + moved, "the left edge stays");
      await button("Cancel", dialog).click();
      await dialog.waitFor({ state: "detached" });
    }],
  ];
  failures = await runPageCases(cases, errors, async () => {
    await page.screenshot({ path: "/tmp/vintra-import-e2e-failure.png" });
    await page.keyboard.press("Escape");
  });
} finally {
  await closeBrowser();
  await server.close().catch(() => undefined);
}
process.exit(failures === 0 ? 0 : 1);
