// Browser tests of the keyboard in the whole editor page: held keys, keys
// while the animation plays, keys on a focused slider, and the shortcut
// dialog's recording and saving against another window's change. Real key
// events from the browser, read back from the page and its tool store.
// Run: node e2e/app/shortcuts.e2e.mjs (from frontend/).
import { launchChromium } from "../chromium.mjs";
import { expectEqual, openEditorPage, runPageCases } from "../page-cases.mjs";
import { serveBuilt } from "../serve-built.mjs";

const PAGE = "e2e/canvas/app-harness.html";
const server = await serveBuilt([PAGE]);
const { context, close: closeBrowser } = await launchChromium("shortcuts", { viewport: { width: 1400, height: 1000 } });

let failures = 0;
try {
  const { page, errors } = await openEditorPage(context, server.url(`${PAGE}?width=16&height=16`));
  await page.waitForFunction(() => window.harness !== undefined && document.querySelector(".pixel-canvas") !== null, null, { timeout: 60000 });
  const dialog = page.locator("dialog.modal");
  const tools = (read) => page.evaluate(`(${read})(window.harness.store.getState())`);
  const setTools = (state) => page.evaluate((next) => window.harness.store.setState(next), state);
  const engine = (read) => page.evaluate(`(${read})(window.harness.engine)`);
  /** Puts the focus on the page itself, where no control answers keys of its own. */
  const focusPage = () => page.evaluate(() => document.activeElement?.blur());
  const held = async (key, repeats) => {
    for (let i = 0; i <= repeats; i++) await page.keyboard.down(key);
    await page.keyboard.up(key);
  };
  const closeDialog = async () => {
    if (await dialog.count()) {
      await page.keyboard.press("Escape");
      await page.keyboard.press("Escape");
      await dialog.waitFor({ state: "detached" });
    }
  };

  const cases = [
    ["holding ] grows the brush by one per repeat up to 32", async () => {
      await setTools({ tool: "pencil", brushSize: 1 });
      await focusPage();
      await page.keyboard.down("]");
      expectEqual(await tools((s) => s.brushSize), 2, "first press");
      for (let i = 0; i < 40; i++) await page.keyboard.down("]");
      await page.keyboard.up("]");
      expectEqual(await tools((s) => s.brushSize), 32, "after the repeats");
      await held("[", 3);
      expectEqual(await tools((s) => s.brushSize), 28, "[ shrinks");
    }],
    ["holding B selects the pencil once: its repeats do not undo a choice made meanwhile", async () => {
      await setTools({ tool: "eraser" });
      await focusPage();
      await page.keyboard.down("b");
      expectEqual(await tools((s) => s.tool), "pencil", "first press");
      await page.locator('.tool-rail [data-tool="fill"]').click();
      for (let i = 0; i < 5; i++) await page.keyboard.down("b");
      await page.keyboard.up("b");
      expectEqual(await tools((s) => s.tool), "fill", "repeats ignored");
      await page.keyboard.press("b");
      expectEqual(await tools((s) => s.tool), "pencil", "a new press");
    }],
    ["while playing only play, fit, save and save as run", async () => {
      await engine((e) => {
        e.replace({ ...e.document, frames: [e.document.frames[0], { ...e.document.frames[0], id: "second", cels: e.document.frames[0].cels.map((c) => c.slice()) }] });
        e.setPixel(1, 1, 0xff0000ff);
        e.endStroke();
      });
      await setTools({ tool: "pencil", brushSize: 1 });
      await focusPage();
      await page.keyboard.press("p");
      await page.waitForFunction(() => document.querySelector(".canvas-footnote").textContent === "Looping animation");
      const fit = await tools((s) => s.fitRequest);
      for (const key of ["Control+z", "e", "]", "Control+a", "Delete", "ArrowLeft", "1"]) await page.keyboard.press(key);
      expectEqual(
        [await engine((e) => e.document.frames[0].cels[0][17]), await engine((e) => e.selection), await tools((s) => [s.tool, s.brushSize])],
        [0xff0000ff, null, ["pencil", 1]],
        "nothing but the four commands ran",
      );
      await page.keyboard.press("f");
      expectEqual((await tools((s) => s.fitRequest)) - fit, 1, "fit ran");
      await page.keyboard.press("p");
      await page.waitForFunction(() => document.querySelector(".canvas-footnote").textContent !== "Looping animation");
      await page.keyboard.press("p");
      await page.waitForFunction(() => document.querySelector(".canvas-footnote").textContent === "Looping animation");
      const download = page.waitForEvent("download");
      await page.keyboard.press("Control+s");
      expectEqual((await download).suggestedFilename(), `${await engine((e) => e.document.name)}.vintra`, "save ran");
      await page.waitForFunction(() => document.querySelector(".canvas-footnote").textContent !== "Looping animation");
    }],
    ["arrows on a focused slider move the slider, not the selection", async () => {
      await setTools({ tool: "pencil", brushSize: 5 });
      await engine((e) => e.setSelection({ x: 2, y: 2, width: 3, height: 3 }));
      const slider = page.getByRole("slider", { name: "Brush size" });
      await slider.focus();
      await page.keyboard.press("ArrowRight");
      await page.keyboard.press("ArrowUp");
      expectEqual([await tools((s) => s.brushSize), await engine((e) => [e.selection.x, e.selection.y])], [7, [2, 2]], "slider moved");
      await focusPage();
      await page.keyboard.press("ArrowRight");
      expectEqual(await engine((e) => e.selection.x), 3, "without the focus on the slider the selection moves");
      await page.keyboard.press("Escape");
      expectEqual(await engine((e) => e.selection), null, "Escape deselects");
    }],
    ["recording a reserved chord is refused and recording goes on; a free chord is bound and works once saved", async () => {
      await page.getByRole("button", { name: "Keyboard shortcuts", exact: true }).click();
      await dialog.waitFor();
      const pencil = dialog.getByRole("button", { name: "Set shortcut: Pencil" });
      await pencil.click();
      for (const chord of ["Control+Shift+z", "Control+t", "Alt+b"]) {
        await page.keyboard.press(chord);
        expectEqual(await page.textContent(".shortcut-message"), "This key is unavailable or reserved. Try another combination.", chord);
        expectEqual(await pencil.getAttribute("aria-pressed"), "true", `${chord} keeps recording`);
      }
      await page.keyboard.press("Shift+K");
      expectEqual(await pencil.textContent(), "Shift+K", "bound");
      await dialog.getByRole("button", { name: "Save shortcuts" }).click();
      await dialog.waitFor({ state: "detached" });
      await setTools({ tool: "fill" });
      await focusPage();
      await page.keyboard.press("Shift+K");
      expectEqual(await tools((s) => s.tool), "pencil", "the new chord picks the pencil");
      await page.keyboard.press("b");
      expectEqual(await tools((s) => s.tool), "pencil", "b is free now");
      expectEqual(await page.getAttribute('.tool-rail [data-tool="pencil"]', "title"), "Pencil (Shift+K)", "the rail shows it");
    }],
    ["a save after another window changed the shortcuts is reported and writes nothing", async () => {
      await page.getByRole("button", { name: "Keyboard shortcuts", exact: true }).click();
      await dialog.waitFor();
      const other = await context.newPage();
      await other.goto(server.url(PAGE));
      const theirs = await other.evaluate(() => {
        const record = JSON.parse(localStorage.getItem("kadro.shortcuts.v1"));
        record.bindings.eraser = "Shift+E";
        localStorage.setItem("kadro.shortcuts.v1", JSON.stringify(record));
        return localStorage.getItem("kadro.shortcuts.v1");
      });
      await other.close();
      await dialog.getByRole("button", { name: "Restore all defaults" }).click();
      await dialog.getByRole("button", { name: "Save shortcuts" }).click();
      expectEqual(await page.textContent(".shortcut-message"), "Another window changed the settings. Close and reopen this dialog before editing.", "conflict");
      expectEqual(await page.evaluate(() => localStorage.getItem("kadro.shortcuts.v1")), theirs, "their record stays");
      await dialog.getByRole("button", { name: "Cancel" }).click();
      expectEqual(await page.getAttribute('.tool-rail [data-tool="eraser"]', "title"), "Eraser (Shift+E)", "this window follows theirs");
    }],
  ];

  failures = await runPageCases(cases, errors, closeDialog);
} finally {
  await closeBrowser();
  await server.close();
}
process.exit(failures === 0 ? 0 : 1);
