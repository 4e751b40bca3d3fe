import { describe, expect, it } from "vitest";
import { blendPixel } from "./blend";
import { EditorEngine } from "./engine";
import { commitEdits, testEngine } from "./engine-fixtures";
import { MAX_HISTORY_BYTES, strokeCost, trimUndoStack, type HistoryEntry } from "./history";

const noop = () => {};

function entries(costs: number[]): HistoryEntry[] {
  return costs.map((bytes, i) => ({ undo: noop, redo: noop, before: i, after: i + 1, bytes }));
}

describe("history budget", () => {
  const half = MAX_HISTORY_BYTES / 2;
  const cases: { name: string; costs: number[]; kept: number[] }[] = [
    { name: "101 entries keep the newest 100", costs: Array(101).fill(1), kept: Array.from({ length: 100 }, (_, i) => i + 1) },
    { name: "three half-budget entries keep the newest two", costs: [half, half, half], kept: [1, 2] },
    { name: "an entry over the budget stays alone", costs: [10, 20, MAX_HISTORY_BYTES + 1], kept: [2] },
    { name: "a small entry after an oversized one drops it", costs: [MAX_HISTORY_BYTES + 1, 10], kept: [1] },
    { name: "exactly the budget is kept", costs: [half, half - 8, 8], kept: [0, 1, 2] },
  ];
  it.each(cases)("$name", ({ costs, kept }) => {
    const stack = entries(costs);
    trimUndoStack(stack);
    expect(stack.map((entry) => entry.before)).toEqual(kept);
  });

  it("trimming tells each dropped entry, and only those, that it left the history", () => {
    const stack = entries(Array(103).fill(1));
    const disposed: number[] = [];
    for (const entry of stack) entry.dispose = () => disposed.push(entry.before);
    trimUndoStack(stack);
    expect(disposed).toEqual([0, 1, 2]);
  });

  it("entries dropped with the redo stack or by replace are disposed once; undo and redo keep them", () => {
    const engine = testEngine();
    const disposed: string[] = [];
    const commit = (name: string) => engine.commit(noop, noop, 1, undefined, () => disposed.push(name));
    commit("a");
    commit("b");
    commit("c");
    engine.undo();
    engine.undo();
    engine.redo();
    expect(disposed).toEqual([]);
    commit("d");
    expect(disposed).toEqual(["c"]);
    engine.replace(testEngine().document);
    expect(disposed.sort()).toEqual(["a", "b", "c", "d"]);
  });

  it("after 101 commits 100 undos are possible and the redo stack keeps them all", () => {
    const engine = testEngine();
    commitEdits(engine, 101);
    expect(engine.undoStack.length).toBe(100);
    for (let i = 0; i < 100; i++) {
      expect(engine.canUndo).toBe(true);
      engine.undo();
    }
    expect([engine.canUndo, engine.redoStack.length, engine.pixels[0]]).toEqual([false, 100, 1]);
  });

  it("snapshots of 1024x1024 with 4 layers cost 32 MiB each, so two stay", () => {
    const engine = testEngine(1, 4, 1024, 1024);
    for (const target of [3, 0, 3]) {
      engine.selectLayer(target === 3 ? 0 : 3);
      engine.moveLayerTo(target);
    }
    expect(engine.undoStack.map((entry) => entry.bytes)).toEqual([33554432, 33554432]);
    engine.undo();
    engine.undo();
    expect(engine.canUndo).toBe(false);
  });
});

describe("save marks and state numbers", () => {
  it("save at 5, edit is dirty, undo is clean, a new edit is dirty without redo", () => {
    const engine = testEngine();
    commitEdits(engine, 5);
    const { stateId } = engine.captureSave();
    expect(stateId).toBe(5);
    engine.markSaved(stateId);
    expect(engine.dirty).toBe(false);
    commitEdits(engine, 1);
    expect([engine.stateId, engine.dirty]).toEqual([6, true]);
    engine.undo();
    expect([engine.stateId, engine.dirty]).toEqual([5, false]);
    commitEdits(engine, 1);
    expect([engine.stateId, engine.dirty, engine.canRedo]).toEqual([7, true, false]);
  });

  it("an edit made while a save runs leaves the document dirty", () => {
    const engine = testEngine();
    commitEdits(engine, 2);
    const captured = engine.captureSave();
    commitEdits(engine, 1);
    engine.markSaved(captured.stateId);
    expect(engine.dirty).toBe(true);
    expect(captured.document).not.toBe(engine.document);
    expect(captured.document.frames[0].cels[0][0]).toBe(2);
  });

  it("captureSave ends the open stroke so the capture holds it", () => {
    const engine = testEngine();
    engine.setPixel(1, 1, 9);
    const captured = engine.captureSave();
    expect([captured.stateId, engine.hasPendingStroke]).toEqual([1, false]);
    expect(captured.document.frames[0].cels[0][5]).toBe(9);
  });

  it("markUnsaved keeps the document dirty through any undo until the next save", () => {
    const engine = testEngine();
    commitEdits(engine, 2);
    engine.markUnsaved();
    engine.undo();
    engine.undo();
    expect([engine.stateId, engine.dirty]).toEqual([0, true]);
    engine.markSaved(engine.captureSave().stateId);
    expect(engine.dirty).toBe(false);
  });

  it("state numbers are never reused, also after undo", () => {
    const engine = testEngine();
    const numbers = [engine.stateId];
    for (let i = 0; i < 5; i++) {
      commitEdits(engine, 1);
      numbers.push(engine.stateId);
      engine.undo();
    }
    expect(new Set(numbers).size).toBe(6);
  });

  it("undo and redo of an empty stack change nothing and do not notify", () => {
    const engine = testEngine();
    engine.undo();
    engine.redo();
    expect([engine.revision, engine.stateId]).toEqual([0, 0]);
  });
});

describe("strokes", () => {
  /** Paints like the brushes do: from the value before the stroke. */
  function paintOver(engine: EditorEngine, x: number, y: number, color: number): void {
    const index = y * engine.document.width + x;
    engine.setPixel(x, y, blendPixel(engine.strokeBase(index), color));
  }

  it("whole-cel strokes whose entry arrays are reused keep every entry's pixels", () => {
    // The entry of a dropped stroke lends its array to the next stroke of the same size; the
    // strokes still on the stacks must undo and redo to exactly their own pixels.
    const engine = testEngine(1, 1, 256, 256);
    const cel = () => engine.pixels;
    const fillWith = (value: number) => {
      engine.beginStroke();
      for (let i = 0; i < cel().length; i++) engine.writeStrokePixel(i, value + (i & 1));
      engine.endStroke();
    };
    const holds = (value: number) => cel().every((pixel, i) => pixel === (value === 0 ? 0 : value + (i & 1)));
    fillWith(10);
    fillWith(20);
    engine.undo();
    fillWith(30);
    fillWith(40);
    const seen: boolean[] = [];
    for (const value of [30, 10, 0]) {
      engine.undo();
      seen.push(holds(value));
    }
    for (const value of [10, 30, 40]) {
      engine.redo();
      seen.push(holds(value));
    }
    expect(seen).toEqual([true, true, true, true, true, true]);
  });

  it("a half-transparent stroke crossing a pixel three times applies once", () => {
    const engine = testEngine();
    engine.pixels[5] = 0x0000ffff;
    engine.beginStroke();
    for (let pass = 0; pass < 3; pass++) paintOver(engine, 1, 1, 0xff000080);
    engine.endStroke();
    expect(engine.pixels[5]).toBe(blendPixel(0x0000ffff, 0xff000080));
    expect(engine.undoStack.length).toBe(1);
  });

  it("a stroke that restores every pixel commits nothing and stays clean", () => {
    const engine = testEngine();
    engine.setPixel(0, 0, 7);
    engine.setPixel(1, 0, 8);
    expect([engine.dirty, engine.hasPendingStroke]).toEqual([true, true]);
    engine.setPixel(0, 0, 0);
    engine.setPixel(1, 0, 0);
    expect(engine.dirty).toBe(false);
    engine.endStroke();
    expect([engine.canUndo, engine.stateId, engine.dirty, engine.hasPendingStroke]).toEqual([false, 0, false, false]);
  });

  it("cancelStroke puts every pixel back and records nothing", () => {
    const engine = testEngine();
    engine.pixels.set([1, 2, 3]);
    engine.setPixel(0, 0, 9);
    engine.setPixel(1, 0, 9);
    engine.setPixel(0, 0, 4);
    engine.cancelStroke();
    expect([...engine.pixels.subarray(0, 3)]).toEqual([1, 2, 3]);
    expect([engine.canUndo, engine.hasPendingStroke, engine.dirty]).toEqual([false, false, false]);
  });

  it("the stroke entry holds changed pixels only, costs 12 bytes each plus 128, and undoes and redoes", () => {
    const engine = testEngine();
    engine.setPixel(0, 0, 5);
    engine.setPixel(1, 0, 5);
    engine.setPixel(1, 0, 0);
    engine.setPixel(2, 0, 6);
    engine.endStroke();
    expect(engine.undoStack[0].bytes).toBe(12 * 2 + 128);
    engine.undo();
    expect([...engine.pixels.subarray(0, 3)]).toEqual([0, 0, 0]);
    engine.redo();
    expect([...engine.pixels.subarray(0, 3)]).toEqual([5, 0, 6]);
  });

  const ignored: { name: string; prepare: (engine: EditorEngine) => void; x: number; y: number }[] = [
    { name: "a locked layer", prepare: (e) => (e.layer.locked = true), x: 0, y: 0 },
    { name: "a hidden layer", prepare: (e) => (e.layer.visible = false), x: 0, y: 0 },
    { name: "a point left of the canvas", prepare: () => {}, x: -1, y: 0 },
    { name: "a point below the canvas", prepare: () => {}, x: 0, y: 4 },
    { name: "a fractional point", prepare: () => {}, x: 0.5, y: 0 },
    {
      name: "a point outside the selection's mask",
      prepare: (e) => (e.selection = { x: 0, y: 0, width: 2, height: 1, mask: new Uint8Array([0, 1]) }),
      x: 0,
      y: 0,
    },
  ];
  it.each(ignored)("setPixel ignores $name", ({ prepare, x, y }) => {
    const engine = testEngine();
    prepare(engine);
    engine.setPixel(x, y, 0xffffffff);
    expect([engine.hasPendingStroke, engine.pixels.every((pixel) => pixel === 0)]).toEqual([false, true]);
  });

  it("undoing a stroke made in frame 3 while frame 1 is current makes frame 3 current", () => {
    const engine = testEngine(4);
    engine.selectFrame(3);
    engine.setPixel(2, 2, 0xff);
    engine.selectFrame(1);
    engine.undo();
    expect([engine.frameIndex, engine.selectedFrameIndices]).toEqual([3, [3]]);
    expect(engine.document.frames[3].cels[0][10]).toBe(0);
    engine.selectFrame(0);
    engine.redo();
    expect([engine.frameIndex, engine.document.frames[3].cels[0][10]]).toEqual([3, 0xff]);
  });

  // Every operation that changes the current cel ends the stroke first, so its
  // pixels are committed against the cel they were painted on.
  const moves: { name: string; run: (engine: EditorEngine) => void }[] = [
    { name: "selectFrame", run: (e) => e.selectFrame(1) },
    { name: "selectLayer", run: (e) => e.selectLayer(1) },
    { name: "restoreFrameView", run: (e) => e.restoreFrameView({ active: "f1", selected: ["f1"], anchor: "f1" }) },
    { name: "selectAnimationTagFrames", run: (e) => e.selectAnimationTagFrames("t") },
    { name: "setCurrent", run: (e) => e.setCurrent(1, 1) },
    { name: "addLayer", run: (e) => e.addLayer() },
    { name: "moveSelectedFrames", run: (e) => e.moveSelectedFrames(1) },
    { name: "undo", run: (e) => e.undo() },
  ];
  it.each(moves)("$name ends the stroke before moving to another cel", ({ run }) => {
    const engine = testEngine(2, 2);
    engine.document.tags = [{ id: "t", name: "T", frameIds: ["f1"] }];
    engine.setPixel(1, 1, 0xabcdefff);
    run(engine);
    expect(engine.hasPendingStroke).toBe(false);
    const cels = engine.document.frames.flatMap((frame) => frame.cels);
    expect(cels.filter((cel) => cel.some((pixel) => pixel !== 0)).length).toBeLessThanOrEqual(1);
    while (engine.canUndo) engine.undo();
    expect(engine.document.frames.flatMap((frame) => frame.cels).every((cel) => cel.every((p) => p === 0))).toBe(true);
  });

  it("a stroke whose cel stops being current is committed against its own cel", () => {
    const engine = testEngine(2);
    engine.setPixel(0, 0, 5);
    engine.document.frames.reverse();
    engine.setPixel(1, 0, 6);
    engine.endStroke();
    expect(engine.undoStack.length).toBe(2);
    engine.undo();
    engine.undo();
    expect(engine.document.frames.every((frame) => frame.cels[0].every((pixel) => pixel === 0))).toBe(true);
  });

  it("a stroke entry restores the selection it was given as before and after", () => {
    const engine = testEngine();
    const before = { x: 0, y: 0, width: 2, height: 1, mask: new Uint8Array([1, 0]) };
    const after = { x: 1, y: 1, width: 1, height: 1 };
    engine.selection = before;
    engine.setPixel(0, 0, 3);
    engine.selection = after;
    engine.endStroke({ before, after });
    expect(engine.undoStack[0].bytes).toBe(strokeCost(1, before, after));
    expect(engine.undoStack[0].bytes).toBe(12 + 2 + 128);
    engine.undo();
    expect(engine.selection).toEqual(before);
    expect(engine.selection!.mask).not.toBe(before.mask);
    engine.redo();
    expect(engine.selection).toEqual(after);
  });

  it("undo of an entry without a selection leaves no selection", () => {
    const engine = testEngine(2);
    engine.setDuration(50);
    engine.selection = { x: 0, y: 0, width: 1, height: 1 };
    engine.undo();
    expect(engine.selection).toBeNull();
  });

  it("painting and cancelling drop the current frame's composite", () => {
    const engine = testEngine(2);
    engine.composite("f0");
    engine.composite("f1");
    engine.setPixel(0, 0, 0xff0000ff);
    engine.cancelStroke();
    expect([engine.composites.has("f0"), engine.composites.has("f1")]).toEqual([false, true]);
    engine.setPixel(0, 0, 0xff0000ff);
    engine.endStroke();
    engine.composite("f0");
    engine.undo();
    expect(engine.composites.has("f0")).toBe(false);
  });
});
