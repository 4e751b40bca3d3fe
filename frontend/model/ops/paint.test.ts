import { describe, expect, it } from "vitest";
import type { BrushOptions } from "../algorithms/brush";
import { brushPixel, type PaintColor, type PaintOperation } from "../algorithms/paint";
import { compositeFrame } from "../composite";
import { testEngine } from "../engine-fixtures";
import { randomPixel, seededRandom } from "../test-random";

const RED = 0xff0000ff;
const BLUE = 0x0000ffff;

/** The changed pixels of the current cel as "x,y" texts, row by row. */
function paintedPixels(cel: Uint32Array, width: number): string[] {
  const result: string[] = [];
  cel.forEach((value, index) => {
    if (value !== 0) result.push(`${index % width},${Math.floor(index / width)}`);
  });
  return result;
}

describe("line", () => {
  it("stamps a round size-3 brush with mirror X at (2,5) on 16x16 as 10 pixels and one undo entry", () => {
    const engine = testEngine(1, 1, 16, 16);
    engine.beginStroke();
    engine.line(2, 5, 2, 5, RED, { size: 3, tip: "circle", mirrorX: true });
    engine.endStroke();
    expect(paintedPixels(engine.pixels, 16).sort()).toEqual(
      ["2,4", "1,5", "2,5", "3,5", "2,6", "13,4", "12,5", "13,5", "14,5", "13,6"].sort(),
    );
    expect(engine.undoStack).toHaveLength(1);
    engine.undo();
    expect(paintedPixels(engine.pixels, 16)).toEqual([]);
  });

  it("paints a half-transparent colour once however often the stroke crosses a pixel", () => {
    const engine = testEngine(1, 1, 8, 1);
    const color = brushPixel("#FF0000", 50);
    engine.beginStroke();
    engine.line(0, 0, 3, 0, color, {}, "over");
    engine.line(3, 0, 0, 0, color, {}, "over");
    engine.line(1, 0, 1, 0, color, {}, "over");
    expect(engine.pixels[1]).toBe(0xff000080);
    engine.endStroke();
    expect(engine.pixels[1]).toBe(0xff000080);
  });

  it("paints the secondary colour at (0,0) and the primary at (1,0) with two colours", () => {
    const engine = testEngine(1, 1, 4, 1);
    engine.line(0, 0, 3, 0, RED, { dither: "twoColor" }, "replace", { color: BLUE, operation: "replace" });
    expect(Array.from(engine.pixels)).toEqual([BLUE, RED, BLUE, RED]);
  });

  it("refuses two colours without the second, even on a locked layer, and leaves the cel alone", () => {
    const engine = testEngine(1, 1, 4, 4);
    engine.updateLayer(0, { locked: true });
    expect(() => engine.line(0, 0, 3, 0, RED, { dither: "twoColor" })).toThrow("Two-color drawing requires both colors");
    expect(paintedPixels(engine.pixels, 4)).toEqual([]);
  });

  it("does nothing on a hidden layer", () => {
    const engine = testEngine(1, 1, 4, 4);
    engine.updateLayer(0, { visible: false });
    const revision = engine.getRevision();
    engine.line(0, 0, 3, 3, RED);
    expect(paintedPixels(engine.pixels, 4)).toEqual([]);
    expect(engine.getRevision()).toBe(revision);
  });

  it("keeps to the selection and erases with the brush opacity", () => {
    const engine = testEngine(1, 1, 4, 1);
    engine.pixels.fill(0x204060ff);
    engine.selection = { x: 1, y: 0, width: 2, height: 1 };
    engine.line(0, 0, 3, 0, 0x00000066, {}, "erase");
    expect(Array.from(engine.pixels)).toEqual([0x204060ff, 0x20406099, 0x20406099, 0x204060ff]);
  });
});

describe("toneLine", () => {
  it("lightens from the value before the stroke, so crossing again does not add up", () => {
    const engine = testEngine(1, 1, 3, 1);
    engine.pixels.fill(0x204060ff);
    engine.beginStroke();
    engine.toneLine(0, 0, 2, 0, "lighten", 50);
    engine.toneLine(2, 0, 0, 0, "lighten", 50);
    expect(Array.from(engine.pixels)).toEqual([0x90a0b0ff, 0x90a0b0ff, 0x90a0b0ff]);
  });

  it("checks the tone before anything else", () => {
    const engine = testEngine(1, 1, 3, 1);
    engine.updateLayer(0, { locked: true });
    expect(() => engine.toneLine(0, 0, 2, 0, "darken", 0)).toThrow("Invalid tone");
  });
});

describe("paintPixel", () => {
  it("paints from the value before the stroke and ignores indices off the canvas", () => {
    const engine = testEngine(1, 1, 2, 2);
    engine.pixels[3] = 0x204060ff;
    engine.beginStroke();
    engine.paintPixel(3, 0x000000ff, "erase");
    engine.paintPixel(3, RED, "over");
    expect(engine.pixels[3]).toBe(RED);
    engine.paintPixel(4, RED, "replace");
    engine.paintPixel(-1, RED, "replace");
    engine.endStroke();
    expect(Array.from(engine.pixels)).toEqual([0, 0, 0, RED]);
  });
});

describe("shape", () => {
  it("draws one history entry, a one-pixel rectangle outline whatever the brush size", () => {
    const engine = testEngine(1, 1, 8, 8);
    engine.shape("rectangle", { x: 1, y: 1 }, { x: 3, y: 3 }, RED, false, { size: 5 });
    expect(paintedPixels(engine.pixels, 8)).toEqual(["1,1", "2,1", "3,1", "1,2", "3,2", "1,3", "2,3", "3,3"]);
    expect(engine.undoStack).toHaveLength(1);
    expect(engine.hasPendingStroke).toBe(false);
    engine.undo();
    expect(paintedPixels(engine.pixels, 8)).toEqual([]);
  });

  it("draws a Shift line across the three tiles of a 1024-wide canvas in tile mode", () => {
    const engine = testEngine(1, 1, 1024, 1024);
    engine.shape("line", { x: -1024, y: 0 }, { x: 2047, y: 1000 }, RED, false, { wrap: true, uniformLine: true });
    expect(engine.pixels[0]).toBe(RED);
    expect(engine.undoStack).toHaveLength(1);
  });

  it("refuses a 2,049-pixel uniform line outside tile mode without a history entry", () => {
    const engine = testEngine(1, 1, 16, 16);
    expect(() => engine.shape("line", { x: 0, y: 0 }, { x: 2049, y: 0 }, RED, false, { uniformLine: true })).toThrow(
      "Invalid uniform line",
    );
    expect(engine.undoStack).toHaveLength(0);
  });

  it("notifies without an entry when the shape changes nothing", () => {
    const engine = testEngine(1, 1, 4, 4);
    const revision = engine.getRevision();
    engine.shape("ellipse", { x: 0, y: 0 }, { x: 3, y: 3 }, 0, true);
    expect(engine.undoStack).toHaveLength(0);
    expect(engine.getRevision()).toBeGreaterThan(revision);
  });
});

describe("previewShape", () => {
  it.each<[string, PaintOperation, Partial<BrushOptions>, PaintColor | undefined]>([
    ["over", "over", {}, undefined],
    ["replace", "replace", { mirrorX: true }, undefined],
    ["erase", "erase", {}, undefined],
    ["two colours over", "over", { dither: "twoColor" }, { color: 0x00ff0040, operation: "over" }],
    ["two colours, over and erase", "over", { dither: "twoColor" }, { color: 0x000000c0, operation: "erase" }],
  ])("previews exactly what the shape paints over busy pixels, changing nothing: %s", (_name, operation, brush, alternate) => {
    const engine = testEngine(1, 3, 12, 10);
    const random = seededRandom(9);
    for (const cel of engine.document.frames[0].cels) for (let i = 0; i < cel.length; i++) cel[i] = randomPixel(random);
    engine.updateLayer(2, { opacity: 0.5, blendMode: "multiply" });
    engine.selectLayer(1);
    const before = engine.pixels.slice();
    const entries = engine.undoStack.length;
    const preview = engine.previewShape("ellipse", { x: -2, y: 1 }, { x: 9, y: 9 }, 0xff000080, true, brush, operation, alternate);
    expect(engine.pixels).toEqual(before);
    expect(engine.undoStack).toHaveLength(entries);
    engine.shape("ellipse", { x: -2, y: 1 }, { x: 9, y: 9 }, 0xff000080, true, brush, operation, alternate);
    expect(preview).toEqual(compositeFrame(engine.document, 0));
  });

  it("follows changes to the layers under the current one between previews", () => {
    const engine = testEngine(1, 3, 8, 8);
    const [bottom, , top] = engine.document.frames[0].cels;
    bottom.fill(0x00ff00ff);
    top.fill(0x0000ff40);
    engine.selectLayer(1);
    const previewMatchesShape = () => {
      const preview = engine.previewShape("rectangle", { x: 1, y: 1 }, { x: 5, y: 6 }, 0xff000080, true, {}, "over");
      // A drag asks again with nothing changed in between.
      expect(engine.previewShape("rectangle", { x: 1, y: 1 }, { x: 5, y: 6 }, 0xff000080, true, {}, "over")).toEqual(preview);
      engine.shape("rectangle", { x: 1, y: 1 }, { x: 5, y: 6 }, 0xff000080, true, {}, "over");
      expect(preview).toEqual(compositeFrame(engine.document, 0));
      engine.undo();
    };
    previewMatchesShape();
    engine.updateLayer(0, { opacity: 0.5 });
    previewMatchesShape();
    engine.selectLayer(0);
    engine.line(0, 0, 7, 7, 0x123456ff);
    engine.endStroke();
    engine.selectLayer(1);
    previewMatchesShape();
    engine.updateLayer(2, { visible: false });
    previewMatchesShape();
  });

  it("shows the frame unchanged on a locked layer", () => {
    const engine = testEngine(1, 1, 4, 4);
    engine.updateLayer(0, { locked: true });
    expect(Array.from(engine.previewShape("rectangle", { x: 0, y: 0 }, { x: 3, y: 3 }, RED, true))).toEqual(
      new Array(16).fill(0),
    );
  });
});

describe("pixel-perfect stroke", () => {
  it("leaves the corner of an L unchanged and paints a straight line fully", () => {
    const engine = testEngine(1, 1, 4, 4);
    engine.pixels[1] = BLUE;
    engine.beginPixelPerfectStroke(RED);
    engine.appendPixelPerfect(0, 0);
    engine.appendPixelPerfect(1, 0);
    expect(engine.pixels[1]).toBe(RED);
    engine.appendPixelPerfect(1, 1);
    // The corner (1,0) gets its value from before the stroke back.
    expect(Array.from(engine.pixels.subarray(0, 8))).toEqual([RED, BLUE, 0, 0, 0, RED, 0, 0]);
    engine.endStroke();
    expect(engine.perfectStroke).toBeNull();

    engine.beginPixelPerfectStroke(RED);
    engine.appendPixelPerfect(0, 3);
    engine.appendPixelPerfect(3, 3);
    expect(Array.from(engine.pixels.subarray(12, 16))).toEqual([RED, RED, RED, RED]);
  });

  it.each([
    ["size 2", { size: 2 }],
    ["dither 'sparse'", { dither: "sparse" as const }],
  ])("refuses a brush of %s and keeps the open stroke", (_name, brush) => {
    const engine = testEngine(1, 1, 4, 4);
    engine.beginStroke();
    engine.setPixel(0, 0, RED);
    expect(() => engine.beginPixelPerfectStroke(RED, brush)).toThrow("Pixel-perfect requires a solid 1px brush");
    expect(engine.hasPendingStroke).toBe(true);
    expect(engine.undoStack).toHaveLength(0);
  });

  it("refuses a point off the canvas", () => {
    const engine = testEngine(1, 1, 4, 4);
    engine.beginPixelPerfectStroke(RED);
    expect(() => engine.appendPixelPerfect(4, 0)).toThrow("Invalid stroke point");
  });

  it("records no stroke on a locked layer", () => {
    const engine = testEngine(1, 1, 4, 4);
    engine.updateLayer(0, { locked: true });
    engine.beginPixelPerfectStroke(RED);
    expect(engine.perfectStroke).toBeNull();
    engine.appendPixelPerfect(0, 0);
    expect(engine.pixels[0]).toBe(0);
  });
});
