// Browser tests of pixelisation in headless Chromium: the real worker, the
// browser's own resampling of a source the page keeps, and the dialog driven
// by real clicks and typing. Run: node e2e/pixelize/pixelize.e2e.mjs (from frontend/).
import { expectEqual, runPageCases } from "../page-cases.mjs";
import { openPixelizePage } from "./browser.mjs";

const { page, errors, close } = await openPixelizePage();
const cases = [];
const test = (name, run) => cases.push([name, () => run(page)]);

test("the worker reduces a photo to 256 colours with dithering", async (page) => {
  const result = await page.evaluate(() => window.pixelize.time(256, {}));
  if (!(result.colors > 128 && result.colors <= 256)) throw new Error(`colours used: ${result.colors}`);
});

test("the worker resamples a source without host by the browser's scaler", async (page) => {
  const nearest = await page.evaluate(() => {
    const image = { name: "two", width: 2, height: 1, pixels: Uint32Array.from([0xff0000ff, 0x0000ffff]) };
    return window.pixelize.run(image, { width: 4, height: 2, method: "nearest", colors: 16, palette: null, dither: false }, true);
  });
  expectEqual(nearest, { width: 4, height: 2, colors: 2, pixels: [0xff0000ff, 0xff0000ff, 0x0000ffff, 0x0000ffff, 0xff0000ff, 0xff0000ff, 0x0000ffff, 0x0000ffff] }, "nearest");
  const smooth = await page.evaluate(() => {
    const image = window.pixelize.photo(300, 200);
    return window.pixelize.run(image, { width: 30, height: 20, method: "smooth", colors: 8, palette: null, dither: false }, true);
  });
  expectEqual([smooth.width, smooth.height], [30, 20], "smooth size");
  if (smooth.colors < 2 || smooth.colors > 8) throw new Error(`smooth colours: ${smooth.colors}`);
});

test("an aborted run fails with an abort error", async (page) => {
  expectEqual(await page.evaluate(() => window.pixelize.aborted()), "AbortError", "abort");
});

test("the dialog shows a live result for a browser source and hands it over", async (page) => {
  await page.evaluate(() => window.pixelize.showDialog(400, 100, ["#000000", "#ffffff"]));
  const status = page.locator(".pixelize-status");
  await status.getByText("128 × 32 px · ").waitFor({ timeout: 20000 });
  expectEqual(await page.locator(".field input[type=number]").first().inputValue(), "128", "default width");

  await page.getByLabel("Width (px)").fill("64");
  expectEqual(await page.getByLabel("Height (px)").inputValue(), "16", "height follows");
  await page.getByRole("combobox", { name: "Colors" }).click();
  await page.getByRole("option", { name: "Map to current palette" }).click();
  await page.getByLabel("Dithering").check();
  await status.getByText("64 × 16 px · 2 colors").waitFor({ timeout: 20000 });
  await page.screenshot({ path: process.env.PIXELIZE_SHOT ?? "/tmp/pixelize-dialog.png" });

  await page.getByRole("button", { name: "Use this result" }).click();
  const confirmed = await page.evaluate(() => {
    const image = window.pixelize.confirmed;
    return image && { width: image.width, height: image.height, colours: [...new Set(Array.from(image.pixels))].sort() };
  });
  expectEqual(confirmed, { width: 64, height: 16, colours: [0x000000ff, 0xffffffff] }, "confirmed image");
});

test("typing a size over 1024 shows the options message and disables apply", async (page) => {
  await page.evaluate(() => window.pixelize.showDialog(4000, 1000, ["#000000"]));
  await page.getByLabel("Width (px)").fill("2000");
  expectEqual(await page.locator(".pixelize-status").textContent(), "Enter a size of 1–1024 px and 2–256 colors.", "status");
  expectEqual(await page.getByRole("button", { name: "Use this result" }).isDisabled(), true, "apply disabled");
  await page.keyboard.press("Escape");
  expectEqual(await page.evaluate(() => window.pixelize.closed), 1, "closed by Escape");
});

let failures;
try {
  failures = await runPageCases(cases, errors);
} finally {
  await close();
}
process.exit(failures ? 1 : 0);
