import { describe, expect, it } from "vitest";
import { blendPixel } from "../blend";
import { testEngine } from "../engine-fixtures";
import type { EditorEngine } from "../engine";
import { celFromRows, celRows, selectionRows } from "../algorithms/test-fixtures";

const RED = 0xff0000ff;
const GREEN = 0x00ff00ff;
const palette = { ".": 0, ",": 0x12345600, r: RED, g: GREEN, b: 0x0000ffff, h: 0xff000080 };

/** An engine on one w x h cel drawn from rows. */
function engineWith(rows: string[], frames = 1, layers = 1): EditorEngine {
  const engine = testEngine(frames, layers, rows[0].length, rows.length);
  engine.pixels.set(celFromRows(rows, palette));
  return engine;
}

function notifications(engine: EditorEngine): () => number {
  let count = 0;
  engine.subscribe(() => count++);
  return () => count;
}

const rowsOf = (engine: EditorEngine) => celRows(engine.pixels, engine.document.width, palette);
const selected = (engine: EditorEngine) => selectionRows(engine.selection, engine.document.width, engine.document.height);

describe("setSelection and friends", () => {
  it("keeps only the part of a box inside the canvas, and a box outside with replace clears", () => {
    const engine = testEngine(1, 1, 4, 3);
    engine.setSelection({ x: 2, y: -1, width: 5, height: 3 });
    expect(engine.selection).toEqual({ x: 2, y: 0, width: 2, height: 2 });
    engine.setSelection({ x: 9, y: 9, width: 2, height: 2 });
    expect(engine.selection).toBeNull();
  });

  it.each([
    ["a fractional corner", { x: 0.5, y: 0, width: 1, height: 1 }],
    ["a zero width", { x: 0, y: 0, width: 0, height: 1 }],
    ["a mask of the wrong length", { x: 0, y: 0, width: 2, height: 1, mask: new Uint8Array(3) }],
    ["a mask that is not a byte array", { x: 0, y: 0, width: 2, height: 1, mask: [1, 1] as unknown as Uint8Array }],
  ])("ignores %s without notifying", (_name, region) => {
    const engine = testEngine();
    engine.setSelection({ x: 1, y: 1, width: 1, height: 1 });
    const count = notifications(engine);
    engine.setSelection(region);
    expect(engine.selection).toEqual({ x: 1, y: 1, width: 1, height: 1 });
    expect(count()).toBe(0);
  });

  it("leaves the selection alone for null with add or subtract, and clears it with replace", () => {
    const engine = testEngine();
    engine.selectAll();
    engine.setSelection(null, "add");
    engine.setSelection(null, "subtract");
    expect(engine.selection).toEqual({ x: 0, y: 0, width: 4, height: 4 });
    engine.setSelection(null);
    expect(engine.selection).toBeNull();
  });

  it('refuses an unknown mode with "Invalid selection mode"', () => {
    expect(() => testEngine().setSelection({ x: 0, y: 0, width: 1, height: 1 }, "xor" as never)).toThrow(
      new Error("Invalid selection mode"),
    );
  });

  it("inverts nothing into everything and everything into nothing", () => {
    const engine = testEngine(1, 1, 3, 2);
    engine.invertSelection();
    expect(engine.selection).toEqual({ x: 0, y: 0, width: 3, height: 2 });
    engine.invertSelection();
    expect(engine.selection).toBeNull();
  });

  it("adds a wand selection to a box and subtracts a lasso", () => {
    const engine = engineWith(["rr..", "r..b", "...b"]);
    engine.setSelection({ x: 3, y: 0, width: 1, height: 1 });
    engine.selectWand(0, 0, true, 0, "add");
    expect(selected(engine)).toEqual(["##.#", "#...", "...."]);
    engine.selectLasso([{ x: 0, y: 0 }, { x: 0, y: 1 }], "subtract");
    expect(selected(engine)).toEqual([".#.#", "....", "...."]);
    engine.selectLasso([]);
    expect(engine.selection).toBeNull();
  });

  it('raises "Invalid wand" and "Invalid lasso" without changing the selection', () => {
    const engine = testEngine();
    engine.selectAll();
    expect(() => engine.selectWand(4, 0)).toThrow(new Error("Invalid wand"));
    const tooMany = Array.from({ length: 65_537 }, () => ({ x: 0, y: 0 }));
    expect(() => engine.selectLasso(tooMany)).toThrow(new Error("Invalid lasso"));
    expect(engine.selection).toEqual({ x: 0, y: 0, width: 4, height: 4 });
  });

  it("selects the content's box, and an empty cel clears the selection", () => {
    const engine = engineWith(["....", ".,..", "..r.", ".h.."]);
    engine.selectContent();
    expect(engine.selection).toEqual({ x: 1, y: 2, width: 2, height: 2 });
    engine.pixels.fill(0);
    engine.selectContent();
    expect(engine.selection).toBeNull();
  });
});

describe("clipboard", () => {
  it("copies from a locked layer but pastes nothing onto it", () => {
    const engine = engineWith(["rg..", "...."]);
    engine.updateLayer(0, { locked: true });
    engine.setSelection({ x: 0, y: 0, width: 2, height: 1 });
    engine.copySelection();
    expect(engine.clipboard).toMatchObject({ x: 0, y: 0, width: 2, height: 1 });
    expect(Array.from(engine.clipboard!.pixels)).toEqual([RED, GREEN]);
    const entries = engine.undoStack.length;
    engine.pasteSelection();
    engine.cutSelection();
    expect(engine.undoStack).toHaveLength(entries);
    expect(rowsOf(engine)).toEqual(["rg..", "...."]);
  });

  it("copies the current cel, not the composite, with the mask", () => {
    const engine = engineWith(["rg", "bb"], 1, 2);
    engine.setSelection({ x: 0, y: 0, width: 2, height: 2, mask: Uint8Array.from([1, 0, 0, 1]) });
    engine.copySelection();
    expect(Array.from(engine.clipboard!.pixels)).toEqual([RED, 0, 0, 0x0000ffff]);
    expect(Array.from(engine.clipboard!.mask!)).toEqual([1, 0, 0, 1]);
  });

  it("cuts as one entry that undo puts back with the selection", () => {
    const engine = engineWith(["rg..", "bb.."]);
    engine.setSelection({ x: 0, y: 0, width: 2, height: 2, mask: Uint8Array.from([1, 1, 0, 1]) });
    const outline = selected(engine);
    engine.cutSelection();
    expect(rowsOf(engine)).toEqual(["....", "b..."]);
    expect(engine.undoStack).toHaveLength(1);
    engine.undo();
    expect(rowsOf(engine)).toEqual(["rg..", "bb.."]);
    expect(selected(engine)).toEqual(outline);
  });

  it("pastes at the selection's corner, selects the block and undoes both", () => {
    const engine = engineWith(["rg..", "....", "...."]);
    engine.setSelection({ x: 0, y: 0, width: 2, height: 1 });
    engine.copySelection();
    engine.setSelection({ x: 3, y: 2, width: 1, height: 1 });
    engine.pasteSelection();
    expect(rowsOf(engine)).toEqual(["rg..", "....", "..rg"]);
    expect(engine.selection).toEqual({ x: 2, y: 2, width: 2, height: 1 });
    engine.undo();
    expect(rowsOf(engine)).toEqual(["rg..", "....", "...."]);
    expect(engine.selection).toEqual({ x: 3, y: 2, width: 1, height: 1 });
  });

  it("pastes a 40x40 clipboard into a 32x32 canvas as its top-left part at (0, 0)", () => {
    const big = testEngine(1, 1, 40, 40);
    big.pixels.forEach((_, i) => (big.pixels[i] = ((i + 1) << 8) | 0xff));
    big.copySelection();
    const engine = testEngine(1, 1, 32, 32);
    engine.clipboard = big.clipboard;
    engine.pasteSelection();
    expect(engine.selection).toEqual({ x: 0, y: 0, width: 32, height: 32 });
    expect(engine.pixels[31 * 32 + 31]).toBe(big.pixels[31 * 40 + 31]);
  });

  it("keeps the clipboard across replace", () => {
    const engine = engineWith(["r"]);
    engine.copySelection();
    engine.replace(testEngine().document);
    expect(engine.hasClipboard).toBe(true);
  });
});

describe("moving the selected pixels", () => {
  it("moves a masked selection with its pixels, and undo restores both", () => {
    const engine = engineWith(["rg...", "bb...", "....."]);
    engine.setSelection({ x: 0, y: 0, width: 2, height: 2, mask: Uint8Array.from([1, 0, 1, 1]) });
    const preview = engine.previewMove(2, 1);
    engine.moveSelection(2, 1);
    expect(rowsOf(engine)).toEqual([".g...", "..r..", "..bb."]);
    expect(selected(engine)).toEqual([".....", "..#..", "..##."]);
    expect(Array.from(preview.pixels)).toEqual(Array.from(engine.composite()));
    expect(preview.rect).toMatchObject({ x: 2, y: 1 });
    engine.undo();
    expect(rowsOf(engine)).toEqual(["rg...", "bb...", "....."]);
    expect(selected(engine)).toEqual(["#....", "##...", "....."]);
  });

  it("moves 2 pixels when asked for 5 towards an edge 2 pixels away", () => {
    const engine = engineWith(["..r.."]);
    engine.setSelection({ x: 2, y: 0, width: 1, height: 1 });
    expect(engine.translated(-5, 0)).toEqual({ x: 0, y: 0, width: 1, height: 1 });
    engine.moveSelection(-5, 0);
    expect(rowsOf(engine)).toEqual(["r...."]);
  });

  it.each([
    ["without a selection", (e: EditorEngine) => e, 1],
    ["by a fractional distance", (e: EditorEngine) => e.selectAll(), 0.5],
  ])("does nothing %s", (_name, prepare, dx) => {
    const engine = engineWith(["r.."]);
    prepare(engine);
    engine.moveSelection(dx, 0);
    expect(rowsOf(engine)).toEqual(["r.."]);
    expect(engine.undoStack).toHaveLength(0);
  });
});

describe("fill", () => {
  it("fills connected transparent pixels whatever their colour bits, as one entry", () => {
    const engine = engineWith([".,r.", ",.r.", "rrr."]);
    engine.beginStroke();
    engine.fill(0, 0, GREEN);
    engine.endStroke();
    expect(rowsOf(engine)).toEqual(["ggr.", "ggr.", "rrr."]);
    expect(engine.undoStack).toHaveLength(1);
  });

  it("continues across the edges with wrap", () => {
    const engine = engineWith([".r.", "rrr", ".r."]);
    engine.fill(0, 0, GREEN, "contiguous", "replace", true);
    expect(rowsOf(engine)).toEqual(["grg", "rrr", "grg"]);
  });

  it.each([
    ["the colour the seed already has", RED, "replace", [[0, 0]]],
    ["a transparent colour painted over", 0x00ff0000, "over", [[0, 0], [1, 0]]],
  ])("paints nothing and records nothing with %s", (_name, color, operation, seeds) => {
    const engine = engineWith(["r.", ".."]);
    for (const [x, y] of seeds as number[][]) engine.fill(x, y, color as number, "global", operation as "replace" | "over");
    engine.endStroke();
    expect(rowsOf(engine)).toEqual(["r.", ".."]);
    expect(engine.undoStack).toHaveLength(0);
    expect(engine.dirty).toBe(false);
  });

  it("paints over with the colour blended onto each pixel", () => {
    const engine = engineWith(["b."]);
    expect(Array.from(engine.previewFill(0, 0, 0xff000080, "global", "over"))).toEqual([0]);
    engine.fill(0, 0, 0xff000080, "global", "over");
    expect(engine.pixels[0]).toBe(blendPixel(0x0000ffff, 0xff000080));
  });

  it("does nothing on a hidden layer, and refuses an unknown mode first", () => {
    const engine = engineWith([".."]);
    engine.updateLayer(0, { visible: false });
    expect(engine.previewFill(0, 0, RED)).toHaveLength(0);
    expect(() => engine.previewFill(9, 9, RED, "flood" as never)).toThrow(new Error("Invalid fill mode"));
    engine.fill(0, 0, RED);
    expect(rowsOf(engine)).toEqual([".."]);
  });
});

describe("colour count and replacement", () => {
  /** Two layers of 3x1 over two frames; the top layer's second frame is the only other red. */
  function colourful(): EditorEngine {
    const engine = testEngine(2, 2, 3, 1);
    engine.document.frames[0].cels[0].set([RED, 0xff000010, RED]);
    engine.document.frames[0].cels[1].set([RED, 0, 0xff000000]);
    engine.document.frames[1].cels[1].set([0, RED, 0]);
    return engine;
  }

  it("counts selected pixels for the cel and every editable layer for the frame", () => {
    const engine = colourful();
    engine.setSelection({ x: 1, y: 0, width: 2, height: 1 });
    expect(engine.countColor("#ff0000", "#00FF00", "cel")).toBe(2);
    expect(engine.countColor("#ff0000", "#00FF00", "frame")).toBe(4);
    expect(engine.countColor("#ff0000", "#00FF00", "document")).toBe(5);
  });

  it("answers 0 for the same colour in the other letter case", () => {
    const engine = colourful();
    expect(engine.countColor("#FF0000", "#ff0000", "document")).toBe(0);
    expect(engine.replaceColor("#FF0000", "#ff0000", "document")).toBe(0);
    expect(engine.undoStack).toHaveLength(0);
  });

  it("replaces red, green and blue keeping alpha, as one entry that undo and redo repeat", () => {
    const engine = colourful();
    engine.selectLayer(1);
    expect(engine.replaceColor("#ff0000", "#00ff00", "document")).toBe(5);
    expect(Array.from(engine.document.frames[0].cels[0])).toEqual([GREEN, 0x00ff0010, GREEN]);
    expect(Array.from(engine.document.frames[1].cels[1])).toEqual([0, GREEN, 0]);
    expect([engine.frameIndex, engine.layerIndex, engine.undoStack.length]).toEqual([0, 1, 1]);
    engine.undo();
    expect(Array.from(engine.document.frames[0].cels[0])).toEqual([RED, 0xff000010, RED]);
    expect(Array.from(engine.document.frames[1].cels[1])).toEqual([0, RED, 0]);
    engine.redo();
    expect(Array.from(engine.document.frames[0].cels[1])).toEqual([GREEN, 0, 0xff000000]);
    expect([engine.frameIndex, engine.layerIndex]).toEqual([0, 1]);
  });

  it("leaves hidden and locked layers alone, also the current one for the scope cel", () => {
    const engine = colourful();
    engine.updateLayer(0, { locked: true });
    expect(engine.colorTargets("cel")).toEqual([]);
    expect(engine.replaceColor("#ff0000", "#00ff00", "cel")).toBe(0);
    expect(engine.colorTargets("document").map((t) => [t.frameIndex, t.layerIndex])).toEqual([[0, 1], [1, 1]]);
  });

  it("matches only visible pixels, and the selection only for the scope cel", () => {
    const engine = colourful();
    engine.setSelection({ x: 1, y: 0, width: 1, height: 1 });
    expect(engine.colorMatch(RED, 0, 0xff0000, "cel")).toBe(false);
    expect(engine.colorMatch(RED, 0, 0xff0000, "frame")).toBe(true);
    expect(engine.colorMatch(0xff000000, 1, 0xff0000, "frame")).toBe(false);
  });

  it.each([
    ["an unknown scope", "#ff0000", "#00ff00", "layer", "Invalid replace scope"],
    ["a short colour", "#ff000", "#00ff00", "cel", "Invalid replacement color"],
    ["a colour without #", "#ff0000", "00ff00", "cel", "Invalid replacement color"],
  ])("refuses %s", (_name, from, to, scope, text) => {
    expect(() => colourful().replaceColor(from, to, scope as never)).toThrow(new Error(text));
  });
});
