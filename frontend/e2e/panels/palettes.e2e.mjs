// Browser tests of the palette panel and manager: the library limits, two
// pages sharing one stored library, and keyboard navigation of the swatch
// grid as Chromium lays it out. Run: node e2e/panels/palettes.e2e.mjs (from frontend/).
import { expectEqual, runPageCases } from "../page-cases.mjs";
import { openBrowser } from "./browser.mjs";

const KEY = "kadro-palettes-v1";
const cases = [];
const test = (name, run) => cases.push([name, run]);

const button = (scope, name) => scope.getByRole("button", { name, exact: true });
const panel = (page) => page.locator(".inspector .palette-panel");
const manager = (page) => page.locator("dialog.palette-modal");
const feedback = (page) => manager(page).locator(".palette-feedback").textContent();
/** A fresh editor root, which loads the library from storage again. */
const remount = (page) => page.evaluate(() => window.harness.reset(1)).then(() => page.waitForSelector(".inspector .palette-panel .swatch"));

function libraryOf(count) {
  const palettes = Array.from({ length: count }, (_, i) => ({ id: `p${i}`, name: `P${i}`, colors: ["#101010", "#202020"] }));
  return JSON.stringify({ version: 1, activeId: "p0", palettes });
}

test("with 16 palettes new, duplicate, extraction and import are disabled; export is not", async ({ page }) => {
  await page.evaluate(([key, text]) => localStorage.setItem(key, text), [KEY, libraryOf(16)]);
  await remount(page);
  await button(panel(page), "Manage palettes").click();
  const dialog = manager(page);
  for (const name of ["New palette", "Duplicate palette", "Extract from current frame", "Extract from PNG", "Import palette file"]) {
    expectEqual(await button(dialog, name).isDisabled(), true, name);
  }
  expectEqual(await button(dialog, "Export palette file").isDisabled(), false, "export");
  await button(dialog, "Cancel").click();
  await page.evaluate(() => localStorage.clear());
  await remount(page);
});

test("another page's save while the manager is open makes Save fail with paletteSaveError", async ({ page, openPage }) => {
  await remount(page);
  const other = await openPage();
  try {
    await remount(page);
    await button(panel(page), "Manage palettes").click();
    await button(manager(page), "New palette").click();
    // The other page adds a colour to the active palette and stores the library.
    await other.evaluate(() => window.harness.reset(1));
    await other.waitForSelector(".inspector .palette-panel .swatch");
    await other.locator(".inspector .palette-panel .color-picker input").fill("#010203");
    await button(other.locator(".inspector .palette-panel"), "Add current color").click();
    expectEqual(JSON.parse(await other.evaluate((key) => localStorage.getItem(key), KEY)).palettes[0].colors.at(-1), "#010203", "other page stored");

    await button(manager(page), "Save palettes").click();
    expectEqual(await feedback(page), "Could not save palettes. Another window may have changed them; reopen and retry.", "feedback");
    expectEqual(await manager(page).count(), 1, "manager stays open");
    const stored = JSON.parse(await page.evaluate((key) => localStorage.getItem(key), KEY));
    expectEqual(stored.palettes.length, 1, "the other page's library is kept");
    // This page followed the other's save: the panel shows the added colour.
    await button(manager(page), "Cancel").click();
    expectEqual(await panel(page).locator(".swatch").count(), 21, "panel follows the stored library");
  } finally {
    await other.close();
    await page.evaluate(() => localStorage.clear());
  }
});

test("arrow keys, Home and End move through the swatch grid as laid out; Shift+Enter sets the background colour", async ({ page }) => {
  await remount(page);
  const swatches = panel(page).locator(".swatch");
  const columns = await panel(page).locator(".palette-grid").evaluate((grid) => {
    const top = grid.children[0].offsetTop;
    return [...grid.children].filter((swatch) => swatch.offsetTop === top).length;
  });
  if (columns < 2 || columns >= 20) throw new Error(`unexpected layout: ${columns} columns`);
  const focused = () => page.evaluate(() => Number(document.activeElement?.dataset.index ?? -1));
  const pressed = () => panel(page).locator(".swatch[aria-pressed='true']").getAttribute("data-index").then(Number);

  await swatches.nth(0).click();
  expectEqual([await focused(), await pressed()], [0, 0], "first swatch");
  await page.keyboard.press("ArrowDown");
  expectEqual([await focused(), await pressed()], [columns, columns], "one row down");
  await page.keyboard.press("ArrowRight");
  expectEqual(await focused(), columns + 1, "right");
  await page.keyboard.press("End");
  expectEqual(await focused(), Math.min(19, 2 * columns - 1), "end of the row");
  await page.keyboard.press("Home");
  expectEqual(await focused(), columns, "start of the row");
  await page.keyboard.press("Control+End");
  expectEqual([await focused(), await pressed()], [19, 19], "last colour");
  await page.keyboard.press("ArrowDown");
  expectEqual(await focused(), 19, "stops at the end");
  await page.keyboard.press("Control+Home");
  expectEqual(await focused(), 0, "first colour");
  expectEqual(await panel(page).locator(".color-picker input").inputValue(), "#17191e", "picker follows");
  // The slot named "primary" shows the colour, not the primary button's accent, also under the pointer.
  const railPrimary = page.locator(".tool-rail .color-slot.primary");
  const painted = () => railPrimary.evaluate((slot) => getComputedStyle(slot).backgroundImage.startsWith("linear-gradient(rgb(23, 25, 30)"));
  expectEqual(await painted(), true, "foreground slot paint");
  await railPrimary.hover();
  expectEqual(await painted(), true, "foreground slot paint under the pointer");
  await swatches.nth(0).focus();
  // Only the focused swatch is in the tab order.
  expectEqual(await swatches.evaluateAll((all) => all.filter((swatch) => swatch.tabIndex === 0).length), 1, "roving focus");

  await page.keyboard.press("ArrowRight");
  await page.keyboard.press("Shift+Enter");
  const secondary = await page.locator(".tool-rail .color-slot.secondary").getAttribute("title");
  expectEqual(secondary, "Background color · #383B46 · 100%", "background colour");
  expectEqual(await panel(page).locator(".color-picker input").inputValue(), "#383b46", "foreground picked by the arrow");
});

const { openPage, close } = await openBrowser();
let failed = 1;
try {
  const page = await openPage();
  const errors = [];
  page.on("pageerror", (error) => errors.push(error.message));
  failed = await runPageCases(
    cases.map(([name, run]) => [name, () => run({ page, openPage })]),
    errors,
  );
} finally {
  await close();
}
process.exit(failed === 0 ? 0 : 1);
