// Browser tests of the canvas dialogs (batch transform, cel operations,
// resize) in the whole editor page: opened from their buttons, driven with
// real clicks and typing, and their previews read back from the drawn
// surface and compared with what applying does to the document.
// Run: node e2e/canvas/dialogs.e2e.mjs (from frontend/).
import { launchChromium } from "../chromium.mjs";
import { expectEqual, openEditorPage, runPageCases } from "../page-cases.mjs";
import { serveBuilt } from "../serve-built.mjs";

const PAGE = "e2e/canvas/app-harness.html";
const server = await serveBuilt([PAGE]);
const { context, close: closeBrowser } = await launchChromium("dialogs", { viewport: { width: 1400, height: 1000 } });

let failures = 0;
try {
  const { page, errors } = await openEditorPage(context, server.url(`${PAGE}?width=16&height=16`));
  await page.waitForFunction(() => window.harness !== undefined && document.querySelector(".pixel-canvas") !== null, null, { timeout: 60000 });
  const button = (name, scope = page) => scope.getByRole("button", { name, exact: true });
  const dialog = page.locator("dialog.modal");
  const choose = async (label, option) => {
    await dialog.getByRole("combobox", { name: label }).click();
    await page.getByRole("option", { name: option, exact: true }).click();
  };

  /**
   * A new document of `frames` frames and `layers` layers with opaque pixels
   * scattered over every cel (seeded, so runs are alike), frame 0 current.
   */
  const newDocument = (width, height, frames, layers, seed = 7) =>
    page.evaluate(
      ([width, height, frames, layers, seed]) => {
        const { engine } = window.harness;
        const cel = () => new Uint32Array(width * height);
        let state = seed;
        const next = () => (state = (state * 1103515245 + 12345) >>> 0);
        engine.replace({
          format: "kadro",
          version: 5,
          name: "dialogs",
          width,
          height,
          layers: Array.from({ length: layers }, (_, i) => ({ id: `l${i}`, name: `layer ${i}`, visible: true, locked: false, opacity: 1 })),
          frames: Array.from({ length: frames }, (_, f) => ({
            id: `f${f}`,
            durationMs: 100,
            cels: Array.from({ length: layers }, () => {
              const pixels = cel();
              for (let i = 0; i < pixels.length; i++) if (next() % 5 === 0) pixels[i] = ((next() & 0xffffff00) | 0xff) >>> 0;
              return pixels;
            }),
          })),
        });
      },
      [width, height, frames, layers, seed],
    );
  /** The preview surface as RGBA bytes with its size. */
  const preview = () =>
    page.evaluate(() => {
      const canvas = document.querySelector("canvas.resize-preview-surface");
      if (!canvas) return null;
      return { width: canvas.width, height: canvas.height, rgba: [...canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data] };
    });
  /** A frame of the document as the engine composites it, as RGBA bytes with the size. */
  const composite = (frameIndex) =>
    page.evaluate((index) => {
      const { engine } = window.harness;
      const pixels = engine.composite(engine.document.frames[index].id);
      const rgba = [];
      for (const p of pixels) rgba.push(p >>> 24, (p >>> 16) & 255, (p >>> 8) & 255, p & 255);
      return { width: engine.document.width, height: engine.document.height, rgba };
    }, frameIndex);
  const closeDialog = async () => {
    if (await dialog.count()) {
      await page.keyboard.press("Escape");
      await dialog.waitFor({ state: "detached" });
    }
  };

  const cases = [
    ["batch transform: every previewed frame is what applying gives", async () => {
      await newDocument(16, 16, 3, 2);
      await button("Batch transform").click();
      await dialog.waitFor();
      await choose("Transform", "Clockwise 90°");
      await choose("Target frames", "All frames");
      await choose("Layer scope", "All editable layers");
      expectEqual(await dialog.locator(".cel-count").textContent(), "6 layer-frames will change", "count");
      const previews = [];
      for (const frame of [1, 2, 3]) {
        await choose("Preview frame", `Frame ${frame} · ✓`);
        previews.push(await preview());
      }
      await button("Apply transform", dialog).click();
      await dialog.waitFor({ state: "detached" });
      for (const frame of [0, 1, 2]) expectEqual(await composite(frame), previews[frame], `frame ${frame + 1}`);
    }],
    ["batch transform: an oblong rotation warns and still matches", async () => {
      await newDocument(12, 7, 1, 1);
      await button("Batch transform").click();
      await dialog.waitFor();
      expectEqual(await dialog.getByText(/Canvas dimensions stay fixed/).count(), 0, "no warning for a flip");
      await choose("Transform", "Counterclockwise 90°");
      expectEqual(await dialog.getByText(/Canvas dimensions stay fixed/).count(), 1, "warning for a turn");
      const shown = await preview();
      await button("Apply transform", dialog).click();
      await dialog.waitFor({ state: "detached" });
      expectEqual(await composite(0), shown, "applied");
    }],
    ["clone and center: previews match the applied frames", async () => {
      await newDocument(16, 16, 3, 2);
      await button("Clone to frames").click();
      await dialog.waitFor();
      expectEqual(await dialog.locator(".cel-count").textContent(), "2 target frames · 2 will change", "clone count");
      await choose("Preview frame", "Frame 3 · Target");
      const cloned = await preview();
      await button("Overwrite and clone", dialog).click();
      await dialog.waitFor({ state: "detached" });
      expectEqual(await composite(2), cloned, "cloned frame 3");

      await newDocument(16, 16, 2, 1, 3);
      // Content in one corner of each frame, so centring moves it.
      await page.evaluate(() => {
        const { engine } = window.harness;
        engine.document.frames.forEach((frame, f) => {
          frame.cels[0].fill(0);
          frame.cels[0][f * 17] = 0x336699ff;
          frame.cels[0][1 + f * 17] = 0x996633ff;
        });
        engine.invalidate();
        engine.emit();
      });
      await button("Center content").click();
      await dialog.waitFor();
      await choose("Target frames", "All frames");
      await choose("Alignment", "Center individually");
      const centred = [];
      for (const frame of [1, 2]) {
        await choose("Preview frame", `Frame ${frame} · Target`);
        centred.push(await preview());
      }
      await button("Apply centering", dialog).click();
      await dialog.waitFor({ state: "detached" });
      for (const frame of [0, 1]) expectEqual(await composite(frame), centred[frame], `centred frame ${frame + 1}`);
      const cel = await page.evaluate(() => [...window.harness.engine.document.frames[1].cels[0]].flatMap((p, i) => (p ? [i] : [])));
      expectEqual(cel, [7 * 16 + 7, 7 * 16 + 8], "frame 2 centred by its own bounds");
    }],
    ["resize: invalid sizes are refused with their message and Apply stays disabled", async () => {
      await newDocument(16, 16, 4, 2);
      await button("Canvas size & scale").click();
      await dialog.waitFor();
      const width = dialog.getByRole("spinbutton", { name: "Width", exact: true });
      const height = dialog.getByRole("spinbutton", { name: "Height", exact: true });
      const apply = button("Apply to all frames", dialog);
      const message = () => dialog.locator(".error-message").textContent();
      const invalid = "Width and height must be integers from 1–1024. All frames and layers must fit 4,194,304 pixels.";
      expectEqual(await apply.isDisabled(), true, "unchanged size");
      for (const text of ["0", "1025", "2000", "2.5", ""]) {
        await width.fill(text);
        expectEqual(await message(), invalid, `width ${JSON.stringify(text)}`);
        expectEqual(await apply.isDisabled(), true, `apply with width ${JSON.stringify(text)}`);
      }
      // 1024 x 1024 x 2 layers x 4 frames is twice the limit; 1024 x 512 fits exactly.
      await width.fill("1024");
      await height.fill("1024");
      expectEqual(await message(), invalid, "over the budget");
      expectEqual(await dialog.locator(".resize-budget").textContent(), "Total pixels — / 4,194,304", "budget shown as —");
      await height.fill("512");
      expectEqual(await message(), "", "within the budget");
      expectEqual(await apply.isDisabled(), false, "apply enabled");
      await closeDialog();
    }],
    ["resize: each anchor places the old image at floor((new - old) x anchor / 2)", async () => {
      await newDocument(10, 10, 1, 1);
      // One marked pixel at the old top-left corner, the rest clear.
      await page.evaluate(() => {
        const { engine } = window.harness;
        engine.document.frames[0].cels[0].fill(0);
        engine.document.frames[0].cels[0][0] = 0xff0000ff;
        engine.invalidate();
        engine.emit();
      });
      await button("Canvas size & scale").click();
      await dialog.waitFor();
      await dialog.getByRole("spinbutton", { name: "Width", exact: true }).fill("15");
      await dialog.getByRole("spinbutton", { name: "Height", exact: true }).fill("14");
      const names = ["Top left", "Top center", "Top right", "Middle left", "Center", "Middle right", "Bottom left", "Bottom center", "Bottom right"];
      let last = null;
      for (const [anchor, name] of names.entries()) {
        await button(name, dialog).click();
        const x = Math.floor(((15 - 10) * (anchor % 3)) / 2);
        const y = Math.floor(((14 - 10) * Math.floor(anchor / 3)) / 2);
        expectEqual(await dialog.locator(".resize-offset").textContent(), `Content offset: X ${x} / Y ${y} px`, `${name} offset`);
        last = await preview();
        expectEqual([last.width, last.height], [15, 14], `${name} preview size`);
        const marked = [];
        for (let i = 0; i < last.rgba.length; i += 4) if (last.rgba[i + 3] !== 0) marked.push([(i / 4) % 15, Math.floor(i / 4 / 15)]);
        expectEqual(marked, [[x, y]], `${name} places the corner`);
      }
      await button("Apply to all frames", dialog).click();
      await dialog.waitFor({ state: "detached" });
      expectEqual(await composite(0), last, "applied as previewed");
      expectEqual(await page.textContent(".document-size"), "15 × 14 px", "new size");
    }],
    ["resize: scaling previews what applying gives", async () => {
      await newDocument(8, 6, 2, 2);
      await button("Canvas size & scale").click();
      await dialog.waitFor();
      await choose("Resize mode", "Scale artwork · nearest neighbor");
      await dialog.getByRole("spinbutton", { name: "Width", exact: true }).fill("13");
      expectEqual(await dialog.getByRole("spinbutton", { name: "Height", exact: true }).inputValue(), "10", "ratio kept");
      await button("Next frame", dialog).click();
      const shown = await preview();
      await button("Apply to all frames", dialog).click();
      await dialog.waitFor({ state: "detached" });
      expectEqual(await composite(1), shown, "frame 2 scaled");
    }],
  ];

  failures = await runPageCases(cases, errors, closeDialog);
} finally {
  await closeBrowser();
  await server.close();
}
process.exit(failures === 0 ? 0 : 1);
