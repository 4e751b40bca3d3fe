import { describe, expect, it } from "vitest";
import { compositeFrame } from "../composite";
import { testEngine } from "../engine-fixtures";
import type { EditorEngine } from "../engine";
import { celFromRows, celRows, selectionRows } from "../algorithms/test-fixtures";

const palette = { ".": 0, a: 0xaa0000ff, b: 0x00bb00ff, c: 0x0000ccff, d: 0xddddddff };

/** An engine whose cels are drawn from rows: `cels[frame][layer]`. */
function engineWith(cels: string[][][]): EditorEngine {
  const engine = testEngine(cels.length, cels[0].length, cels[0][0][0].length, cels[0][0].length);
  cels.forEach((frame, f) => frame.forEach((rows, l) => engine.document.frames[f].cels[l].set(celFromRows(rows, palette))));
  return engine;
}

const rowsOf = (engine: EditorEngine, frame = engine.frameIndex, layer = engine.layerIndex) =>
  celRows(engine.document.frames[frame].cels[layer], engine.document.width, palette);
const selected = (engine: EditorEngine) => selectionRows(engine.selection, engine.document.width, engine.document.height);

describe("transform of the selection", () => {
  it("flips a masked selection, and undo restores the pixels and the old outline", () => {
    const engine = engineWith([[["ab..", "c...", "...."]]]);
    engine.setSelection({ x: 0, y: 0, width: 2, height: 2, mask: Uint8Array.from([1, 1, 1, 0]) });
    engine.transform("flipX");
    expect(rowsOf(engine)).toEqual(["ba..", ".c..", "...."]);
    expect(selected(engine)).toEqual(["##..", ".#..", "...."]);
    engine.undo();
    expect(rowsOf(engine)).toEqual(["ab..", "c...", "...."]);
    expect(selected(engine)).toEqual(["##..", "#...", "...."]);
    engine.redo();
    expect(selected(engine)).toEqual(["##..", ".#..", "...."]);
  });

  it("turns a 3x5 selection at (29, 2) of a 32x32 canvas into a 5x3 one at (27, 2)", () => {
    const engine = testEngine(1, 1, 32, 32);
    engine.pixels[2 * 32 + 29] = 0xff;
    engine.setSelection({ x: 29, y: 2, width: 3, height: 5 });
    engine.transform("rotate");
    expect(engine.selection).toEqual({ x: 27, y: 2, width: 5, height: 3 });
    expect(engine.pixels[2 * 32 + 31]).toBe(0xff);
  });

  it("turns the whole cel only on a square canvas, and leaves no selection", () => {
    const oblong = engineWith([[["ab.", "..."]]]);
    oblong.transform("rotate");
    expect(oblong.undoStack).toHaveLength(0);
    const square = engineWith([[["ab", ".."]]]);
    square.transform("rotateCCW");
    expect(rowsOf(square)).toEqual(["b.", "a."]);
    expect(square.selection).toBeNull();
  });

  it("does nothing on a locked layer", () => {
    const engine = engineWith([[["ab"]]]);
    engine.updateLayer(0, { locked: true });
    const entries = engine.undoStack.length;
    engine.transform("flipX");
    expect([rowsOf(engine), engine.undoStack.length]).toEqual([["ab"], entries]);
  });
});

describe("canvas-scope operations", () => {
  const scope = { frames: "all", layers: "editable", wrap: false } as const;

  it("moves the canvas one pixel right, losing the rightmost column, without wrap", () => {
    const engine = engineWith([[["abcd", "d..c"]]]);
    expect(engine.moveCanvas(1, 0, scope)).toBe(1);
    expect(rowsOf(engine)).toEqual([".abc", ".d.."]);
  });

  it("brings the rightmost column back at the left with wrap", () => {
    const engine = engineWith([[["abcd", "d..c"]]]);
    engine.moveCanvas(1, 0, { ...scope, wrap: true });
    expect(rowsOf(engine)).toEqual(["dabc", "cd.."]);
  });

  it("moves every editable cel of every frame as one entry, clears the selection, and undo restores it", () => {
    const engine = engineWith([[["a.", ".."], ["b.", ".."]], [["c.", ".."], ["..", ".."]]]);
    engine.selectFrame(1);
    engine.selectLayer(1);
    engine.setSelection({ x: 0, y: 0, width: 1, height: 1 });
    expect(engine.moveCanvas(0, 1, scope)).toBe(3);
    expect(engine.undoStack).toHaveLength(1);
    expect(engine.selection).toBeNull();
    expect([rowsOf(engine, 0, 0), rowsOf(engine, 0, 1), rowsOf(engine, 1, 0)]).toEqual([["..", "a."], ["..", "b."], ["..", "c."]]);
    engine.selectFrame(0);
    engine.undo();
    expect([engine.frameIndex, engine.layerIndex]).toEqual([1, 1]);
    expect(engine.selection).toEqual({ x: 0, y: 0, width: 1, height: 1 });
    expect(rowsOf(engine, 0, 0)).toEqual(["a.", ".."]);
  });

  it("commits nothing when every target cel is empty or on a locked current layer", () => {
    const empty = testEngine(2, 2, 4, 4);
    expect(empty.moveCanvas(1, 1, scope)).toBe(0);
    expect(empty.undoStack).toHaveLength(0);
    const locked = engineWith([[["a."]]]);
    locked.updateLayer(0, { locked: true });
    const entries = locked.undoStack.length;
    expect(locked.moveCanvas(1, 0, scope)).toBe(0);
    expect(locked.undoStack).toHaveLength(entries);
  });

  it("previews a move of the current frame without touching the document or the cache", () => {
    const engine = engineWith([[["ab."], [".c."]], [["d.."], ["..."]]]);
    const cached = engine.composite();
    const preview = engine.previewCanvasMove(1, 0, scope);
    expect(celRows(preview, 3, palette)).toEqual([".ac"]);
    expect(rowsOf(engine, 0, 0)).toEqual(["ab."]);
    expect(engine.composite()).toBe(cached);
  });

  it("replaces an exact value only in cels that hold it and keeps the selection", () => {
    const engine = engineWith([[["ab"], ["a."]], [["bb"], [".."]]]);
    engine.setSelection({ x: 1, y: 0, width: 1, height: 1 });
    expect(engine.replaceExactAt(0, 0, 0xddddddff, { frames: "all", layers: "editable" })).toBe(2);
    expect([rowsOf(engine, 0, 0), rowsOf(engine, 0, 1), rowsOf(engine, 1, 0)]).toEqual([["db"], ["d."], ["bb"]]);
    expect(engine.selection).toEqual({ x: 1, y: 0, width: 1, height: 1 });
    expect(engine.replaceExactAt(0, 0, 0xddddddff, { frames: "all", layers: "editable" })).toBe(0);
  });

  it("rotates whole cels of a scope whatever the current layer, and undo brings back the selection", () => {
    const engine = engineWith([[["abcd", "dcba"], ["....", "...."]]]);
    engine.selectLayer(1);
    engine.updateLayer(1, { locked: true });
    engine.setSelection({ x: 0, y: 0, width: 1, height: 1 });
    const entries = engine.undoStack.length;
    expect(engine.transformCanvas({ kind: "rotateCW", frames: "current", layers: "editable" })).toBe(1);
    expect(rowsOf(engine, 0, 0)).toEqual([".cb.", ".bc."]);
    expect(engine.selection).toBeNull();
    engine.undo();
    expect(engine.undoStack).toHaveLength(entries);
    expect(engine.selection).toEqual({ x: 0, y: 0, width: 1, height: 1 });
  });

  it.each([
    ["a bad scope", (e: EditorEngine) => e.moveCanvas(1, 0, { frames: "some", layers: "editable", wrap: false } as never), "Invalid canvas scope"],
    ["a fractional move", (e: EditorEngine) => e.moveCanvas(0.5, 0, scope), "Invalid canvas shift"],
    ["a value out of range", (e: EditorEngine) => e.replaceExactAt(0, 0, -1, scope), "Invalid replacement"],
    ["an unknown transform", (e: EditorEngine) => e.transformCanvas({ kind: "spin", frames: "all", layers: "editable" } as never), "Invalid transform kind"],
  ])("refuses %s without changing the document or ending the open stroke", (_name, run, text) => {
    const engine = engineWith([[["ab"]]]);
    engine.setPixel(1, 0, 0xddddddff);
    expect(() => run(engine)).toThrow(new Error(text));
    expect([rowsOf(engine), engine.undoStack.length, engine.hasPendingStroke]).toEqual([["ad"], 0, true]);
  });
});

describe("applyCanvasChanges", () => {
  it("drops changes that name no cel or have another size, and answers how many it applied", () => {
    const engine = engineWith([[["ab"], [".."]]]);
    const changes = [
      { frameId: "f0", layerId: "gone", pixels: new Uint32Array(2) },
      { frameId: "f0", layerId: "l1", pixels: new Uint32Array(3) },
      { frameId: "f0", layerId: "l0", pixels: celFromRows(["ba"], palette) },
    ];
    expect(engine.applyCanvasChanges(changes, false)).toBe(1);
    expect([rowsOf(engine, 0, 0), rowsOf(engine, 0, 1)]).toEqual([["ba"], [".."]]);
    expect(engine.applyCanvasChanges(changes.slice(0, 2), false)).toBe(0);
    expect(engine.undoStack).toHaveLength(1);
  });
});

describe("flipSelectedFrames", () => {
  it("mirrors the selected frames' cels as one entry and clears the selection on undo too", () => {
    const engine = engineWith([[["ab"], ["cd"]], [["a."], [".."]], [["bb"], ["cd"]]]);
    engine.selectFrame(2, "toggle");
    engine.setSelection({ x: 0, y: 0, width: 1, height: 1 });
    expect(engine.canFlipSelectedFrames("layer")).toBe(true);
    expect(engine.flipSelectedFrames("horizontal", "editable")).toBe(3);
    expect([rowsOf(engine, 0, 0), rowsOf(engine, 0, 1), rowsOf(engine, 2, 0), rowsOf(engine, 1, 0)]).toEqual([["ba"], ["dc"], ["bb"], ["a."]]);
    expect(engine.selection).toBeNull();
    engine.undo();
    expect(rowsOf(engine, 0, 0)).toEqual(["ab"]);
    expect(engine.selection).toBeNull();
    expect(engine.selectedFrameIndices).toEqual([0, 2]);
  });

  it("has no layers to flip when the current layer is hidden", () => {
    const engine = engineWith([[["ab"], ["cd"]]]);
    engine.updateLayer(0, { visible: false });
    expect(engine.frameFlipLayers("layer")).toEqual([]);
    expect(engine.frameFlipLayers("editable")).toEqual([1]);
    expect(engine.flipSelectedFrames("vertical")).toBe(0);
  });

  it("refuses an unknown axis before ending the open stroke, and an unknown scope", () => {
    const engine = engineWith([[["ab"]]]);
    engine.setPixel(0, 0, 0xff);
    expect(() => engine.flipSelectedFrames("diagonal" as never)).toThrow(new Error("Invalid frame flip axis"));
    expect(engine.hasPendingStroke).toBe(true);
    expect(() => engine.frameFlipLayers("all" as never)).toThrow(new Error("Invalid frame flip scope"));
  });
});

describe("resize", () => {
  it("answers false for the same size when scaling, and shifts every cel in canvas mode", () => {
    const engine = engineWith([[["ab."], ["c.."]], [["..d"], ["..."]]]);
    expect(engine.resize({ mode: "scale", width: 3, height: 1 })).toBe(false);
    expect(engine.resize({ mode: "canvas", width: 3, height: 1, offsetX: 0, offsetY: 0 })).toBe(false);
    expect(engine.undoStack).toHaveLength(0);
    expect(engine.resize({ mode: "canvas", width: 3, height: 1, offsetX: 1, offsetY: 0 })).toBe(true);
    expect([rowsOf(engine, 0, 0), rowsOf(engine, 0, 1), rowsOf(engine, 1, 0)]).toEqual([[".ab"], [".c."], ["..."]]);
  });

  it("scales the artwork, clears the selection and undoes as one entry", () => {
    const engine = engineWith([[["ab", "cd"]]]);
    engine.setSelection({ x: 0, y: 0, width: 1, height: 1 });
    expect(engine.resize({ mode: "scale", width: 3, height: 3 })).toBe(true);
    expect(rowsOf(engine)).toEqual(["aab", "aab", "ccd"]);
    expect(engine.selection).toBeNull();
    expect(Array.from(engine.composite())).toEqual(Array.from(compositeFrame(engine.document, 0)));
    engine.undo();
    expect([engine.document.width, rowsOf(engine)]).toEqual([2, ["ab", "cd"]]);
  });

  it('raises "Invalid resize dimensions or capacity" past the cell limit', () => {
    const engine = testEngine(1, 4, 4, 4);
    expect(() => engine.resize({ mode: "canvas", width: 1024, height: 1025, offsetX: 0, offsetY: 0 })).toThrow(
      new Error("Invalid resize dimensions or capacity"),
    );
    expect(() => testEngine(1, 5, 4, 4).resize({ mode: "scale", width: 1024, height: 1024 })).toThrow(
      new Error("Invalid resize dimensions or capacity"),
    );
  });
});

describe("applyCelOperation", () => {
  it("clones the current cel over every other frame as one entry", () => {
    const engine = engineWith([[["ab"]], [["ab"]], [[".."]], [["c."]]]);
    engine.selectFrame(1);
    expect(engine.applyCelOperation({ kind: "clone", targets: "all" })).toBe(2);
    expect([0, 1, 2, 3].map((f) => rowsOf(engine, f, 0)[0])).toEqual(["ab", "ab", "ab", "ab"]);
    engine.undo();
    expect([0, 1, 2, 3].map((f) => rowsOf(engine, f, 0)[0])).toEqual(["ab", "ab", "..", "c."]);
    expect(engine.frameIndex).toBe(1);
  });

  it("centres each selected frame by itself", () => {
    const engine = engineWith([[["a....", "....."]], [["....b", "....b"]]]);
    engine.selectAllFrames();
    expect(engine.applyCelOperation({ kind: "center", targets: "selected", alignment: "individual" })).toBe(2);
    expect([rowsOf(engine, 0, 0), rowsOf(engine, 1, 0)]).toEqual([["..a..", "....."], ["..b..", "..b.."]]);
  });

  it("answers 0 on a locked layer", () => {
    const engine = engineWith([[["a...."]]]);
    engine.updateLayer(0, { locked: true });
    const entries = engine.undoStack.length;
    expect(engine.applyCelOperation({ kind: "center", targets: "current", alignment: "together" })).toBe(0);
    expect(engine.undoStack).toHaveLength(entries);
  });

  it('raises "Invalid cel operation" for a clone of the current frame only', () => {
    expect(() => testEngine().applyCelOperation({ kind: "clone", targets: "current" })).toThrow(
      new Error("Invalid cel operation"),
    );
  });
});
