// Browser tests of the timeline, the layer list and the tag dialog: real
// clicks, keys and HTML drag and drop in headless Chromium against the whole
// editor root. Run: node e2e/panels/panels.e2e.mjs (from frontend/).
import { openBrowser } from "./browser.mjs";

function expectEqual(actual, expected, what) {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  if (a !== e) throw new Error(`${what}: expected ${e}, got ${a}`);
}

const cases = [];
const test = (name, run, options = {}) => cases.push({ name, run, options });

const card = (id) => `.timeline .frame-card[data-frame-id="${id}"]`;
const reset = (page, frames, layers = 1) =>
  page.evaluate(([f, l]) => window.harness.reset(f, l), [frames, layers]).then(() => page.waitForSelector(card(`f${frames - 1}`)));
const order = (page) => page.evaluate(() => window.harness.order());
const selected = (page) => page.evaluate(() => window.harness.selected());
const history = (page) => page.evaluate(() => window.harness.engine.undoStack.length);
const button = (page, name) => page.getByRole("button", { name, exact: true });

test("Shift-click and Ctrl+Shift-click select ranges around the anchor", async (page) => {
  await reset(page, 5);
  await page.click(card("f1"));
  await page.click(card("f3"), { modifiers: ["Shift"] });
  expectEqual(await selected(page), [2, 3, 4], "range");
  expectEqual(await page.getAttribute(card("f3"), "aria-current"), "true", "current card");
  expectEqual(await page.getAttribute(card("f1"), "aria-current"), null, "former current");
  await page.click(card("f0"), { modifiers: ["Control", "Shift"] });
  expectEqual(await selected(page), [1, 2, 3, 4], "added range");
  expectEqual(await page.textContent(".timeline .frame-count"), "05", "counter");
});

test("dragging frames 1 and 5 onto 2 gives f2 f1 f5 f3 f4, and one undo restores", async (page) => {
  await reset(page, 5);
  await page.click(card("f4"), { modifiers: ["Control"] });
  await page.locator(card("f4")).dragTo(page.locator(card("f1")));
  expectEqual(await order(page), ["f1", "f0", "f4", "f2", "f3"], "order after drop");
  expectEqual(await history(page), 1, "one history entry");
  await button(page, "Undo (Ctrl+Z)").click();
  expectEqual(await order(page), ["f0", "f1", "f2", "f3", "f4"], "order after undo");
});

test("a drop with another window's token or an older epoch changes nothing", async (page) => {
  await reset(page, 5);
  const dropped = await page.evaluate(() => {
    const engine = window.harness.engine;
    const results = [];
    for (const payload of [
      { id: "f4", token: "another-window", epoch: engine.documentEpoch },
      { id: "f4", token: engine.dragToken, epoch: engine.documentEpoch - 1 },
    ]) {
      const target = document.querySelector('.timeline .frame-card[data-frame-id="f1"]');
      const data = new DataTransfer();
      data.setData("application/x-kadro-frame", JSON.stringify(payload));
      const over = new DragEvent("dragover", { dataTransfer: data, bubbles: true, cancelable: true });
      target.dispatchEvent(over);
      results.push(over.defaultPrevented);
      target.dispatchEvent(new DragEvent("drop", { dataTransfer: data, bubbles: true, cancelable: true }));
    }
    return results;
  });
  expectEqual(dropped, [true, true], "the card offers itself as a target");
  expectEqual(await order(page), ["f0", "f1", "f2", "f3", "f4"], "order");
  expectEqual(await history(page), 0, "history");
});

test("the duration field applies to every selected frame and puts bad values back", async (page) => {
  await reset(page, 3);
  const field = page.locator(".timeline .duration-field input");
  await page.click(card("f2"), { modifiers: ["Shift"] });
  await field.fill("15");
  await field.press("Tab");
  expectEqual(await page.evaluate(() => window.harness.engine.document.frames.map((f) => f.durationMs)), [15, 15, 15], "durations");
  for (const bad of ["5", "10001"]) {
    await field.fill(bad);
    await field.press("Enter");
    expectEqual(await field.inputValue(), "15", `field after ${bad}`);
  }
  expectEqual(await history(page), 1, "history after reverts");
  await page.click(card("f1"));
  await field.fill("40");
  await field.press("Enter");
  await page.click(card("f0"), { modifiers: ["Shift"] });
  expectEqual(await field.inputValue(), "", "mixed durations");
  await field.focus();
  await field.press("Tab");
  expectEqual(await history(page), 2, "no entry for the empty mixed field");
});

test("renaming a layer to its default label stores the empty name", async (page) => {
  await reset(page, 1, 3);
  const field = page.getByLabel("Rename layer 3", { exact: true });
  await field.fill("Hero");
  await field.press("Enter");
  expectEqual(await page.evaluate(() => window.harness.engine.document.layers[2].name), "Hero", "renamed");
  await field.fill("Layer 3");
  await field.press("Enter");
  expectEqual(await page.evaluate(() => window.harness.engine.document.layers[2].name), "", "default label");
  expectEqual(await field.inputValue(), "Layer 3", "field shows the default label");
});

test("opacity 50 gives 0.5 and 101 reverts", async (page) => {
  await reset(page, 1, 2);
  const field = page.locator(".layers-panel .layer-opacity input");
  await field.fill("50");
  await field.press("Enter");
  expectEqual(await page.evaluate(() => window.harness.engine.layer.opacity), 0.5, "opacity");
  await field.fill("101");
  await field.press("Enter");
  expectEqual(await field.inputValue(), "50", "field after 101");
  expectEqual(await page.evaluate(() => window.harness.engine.layer.opacity), 0.5, "opacity after 101");
});

test("merge down is disabled on the bottom layer and above a multiply layer", async (page) => {
  await reset(page, 1, 2);
  const merge = button(page, "Merge down");
  expectEqual(await merge.isDisabled(), false, "two plain layers");
  await page.click('.layers-panel button[aria-label="Select layer 1"]');
  expectEqual(await merge.isDisabled(), true, "bottom layer");
  await page.evaluate(() => window.harness.engine.updateLayer(0, { blendMode: "multiply" }));
  await page.click('.layers-panel button[aria-label="Select layer 2"]');
  expectEqual(await merge.isDisabled(), true, "above multiply");
  expectEqual(await page.textContent(".merge-layer-hint"), "Layers with a blend mode other than Normal cannot be merged.", "hint");
});

test("at 32 layers add and duplicate are disabled", async (page) => {
  await reset(page, 1, 31);
  await button(page, "Add layer").click();
  expectEqual(await button(page, "Add layer").isDisabled(), true, "add");
  expectEqual(await button(page, "Duplicate layer").isDisabled(), true, "duplicate");
  expectEqual(await page.locator(".layer-capacity").count(), 1, "limit note");
});

test("a layer dragged onto another row takes its place", async (page) => {
  await reset(page, 1, 3);
  await page.locator('.layers-panel button[aria-label="Select layer 1"]').dragTo(page.locator('.layer-row[data-layer-id="l2"]'));
  expectEqual(await page.evaluate(() => window.harness.engine.document.layers.map((l) => l.id)), ["l1", "l2", "l0"], "layers");
  expectEqual(await page.evaluate(() => window.harness.engine.layer.id), "l0", "current layer");
});

test("the tag dialog trims names, refuses duplicates and a 33rd tag, and deleting the active tag plays all frames", async (page) => {
  await reset(page, 4);
  await button(page, "Animation tags").click();
  const name = page.getByLabel("Tag name", { exact: true });
  await name.fill("  walk  ");
  await name.press("Enter");
  expectEqual(await page.evaluate(() => window.harness.engine.document.tags.map((t) => t.name)), ["walk"], "trimmed");
  expectEqual(await page.locator(".tag-playback-select").textContent(), "walk", "active tag");
  await button(page, "Animation tags").click();
  await page.locator(".tag-modal .choice-select").first().click();
  await page.getByRole("option", { name: "New tag from selected frames" }).click();
  await name.fill("walk");
  expectEqual(await button(page, "Save tag").isDisabled(), true, "duplicate refused");
  expectEqual(await page.locator(".tag-modal .error-message").count(), 1, "invalid line");
  await button(page, "Cancel").click();
  await page.evaluate(() => {
    const engine = window.harness.engine;
    for (let i = 1; i < 32; i++) engine.setAnimationTag(`tag ${i}`);
  });
  await button(page, "Animation tags").click();
  await page.locator(".tag-modal .choice-select").first().click();
  await page.getByRole("option", { name: "New tag from selected frames" }).click();
  await name.fill("one more");
  expectEqual(await button(page, "Save tag").isDisabled(), true, "33rd tag refused");
  await page.locator(".tag-modal .choice-select").first().click();
  await page.getByRole("option", { name: "walk", exact: true }).click();
  await button(page, "Delete tag").click();
  expectEqual(await page.locator(".tag-modal").count(), 0, "dialog closed");
  expectEqual(await page.locator(".tag-playback-select").textContent(), "All frames", "playback range");
});

test(
  "a ping-pong tag on frames 2 to 4 plays 2 3 4 3 2 3 4, and Ctrl+Z while playing does nothing",
  async (page) => {
    await reset(page, 5);
    await page.evaluate(() => {
      const engine = window.harness.engine;
      engine.selectFrame(1);
      engine.selectFrame(3, "range");
      engine.setAnimationTag("bounce", undefined, false, "pingpong");
      engine.selectFrame(0);
    });
    await page.locator(".tag-playback-select").click();
    await page.getByRole("option", { name: "bounce" }).click();
    const before = await history(page);
    // Time stands still from here; only runFor moves it. Rendering runs on real time, so each step waits for it.
    await page.clock.pauseAt(Date.now() + 60_000);
    await page.locator(".timeline").getByRole("button", { name: "Play animation" }).click();
    const playing = () => page.evaluate(() => document.querySelector(".timeline .frame-card.playing")?.dataset.frameId);
    // Every step of this tag shows another frame: wait (on the real clock, which the
    // page's own timers no longer follow) until it does, then read it. A frame that
    // never comes shows up as the frame still shown.
    const nextShown = async (previous) => {
      for (let i = 0; i < 500; i++) {
        const id = await playing();
        if (id !== undefined && id !== previous) return id;
        await new Promise((resolve) => setTimeout(resolve, 20));
      }
      return playing();
    };
    const shown = [];
    for (let step = 0; step < 7; step++) {
      if (step > 0) await page.clock.runFor(100);
      shown.push(await nextShown(shown.at(-1)));
    }
    expectEqual(shown, ["f1", "f2", "f3", "f2", "f1", "f2", "f3"], "shown frames");
    await page.keyboard.press("Control+z");
    expectEqual(await history(page), before, "history while playing");
    expectEqual(await page.locator(".timeline .frame-card.playing").count(), 1, "still playing");
  },
  { fakeClock: true },
);

const { openPage, close } = await openBrowser();
let failed = 0;
let shared = null;
try {
  for (const { name, run, options } of cases) {
    const page = options.fakeClock ? await openPage((fresh) => fresh.clock.install()) : (shared ??= await openPage());
    try {
      await run(page);
      console.log(`ok   ${name}`);
    } catch (error) {
      failed++;
      console.log(`FAIL ${name}\n     ${error.message.split("\n")[0]}`);
    } finally {
      if (options.fakeClock) await page.close();
    }
  }
} finally {
  await close();
}
console.log(`${cases.length - failed}/${cases.length} passed`);
process.exit(failed === 0 ? 0 : 1);
