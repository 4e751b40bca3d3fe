import { describe, expect, it } from "vitest";
import type { Project } from "../document";
import { planCelOperation, previewCelOperationFrame, type CelOperation } from "./cel-operation";
import { celFromRows, celRows } from "./test-fixtures";

const palette = { ".": 0, a: 0xaa0000ff, b: 0x00bb00ff };

/** One layer of 5x3 cels, one frame per entry of `frames`. */
function doc(frames: string[][], layer: { locked?: boolean; visible?: boolean } = {}): Project {
  return {
    format: "kadro", version: 5, name: "t", width: 5, height: 3,
    layers: [{ id: "L", name: "", visible: layer.visible ?? true, locked: layer.locked ?? false, opacity: 1 }],
    frames: frames.map((rows, f) => ({ id: `F${f}`, durationMs: 100, cels: [celFromRows(rows, palette)] })),
  };
}

const rowsOf = (plan: ReturnType<typeof planCelOperation>) =>
  Object.fromEntries(plan.changes.map((c) => [c.frameId, celRows(c.pixels, 5, palette)]));

describe("planCelOperation clone", () => {
  const document = doc([["a....", ".....", "....."], ["a....", ".....", "....."], [".....", ".b...", "....."]]);
  it("never lists the source frame and skips frames that already match", () => {
    const plan = planCelOperation(document, 0, 0, [0], { kind: "clone", targets: "all" });
    expect(plan).toMatchObject({ layerId: "L", sourceFrameId: "F0", targets: [1, 2], blocked: false, sourceEmpty: false });
    expect(rowsOf(plan)).toEqual({ F2: ["a....", ".....", "....."] });
  });
  it("with an empty source clears the other frames that have content", () => {
    const withEmpty = doc([["a....", ".....", "....."], [".....", ".....", "....."], [".....", ".b...", "....."]]);
    const plan = planCelOperation(withEmpty, 1, 0, [1], { kind: "clone", targets: "all" });
    expect(plan.sourceEmpty).toBe(true);
    expect(Object.keys(rowsOf(plan))).toEqual(["F0", "F2"]);
    expect(plan.changes.every((c) => c.pixels.every((p) => p === 0))).toBe(true);
  });
  it("takes the selected frames in ascending order", () => {
    const plan = planCelOperation(document, 1, 0, [2, 1, 0], { kind: "clone", targets: "selected" });
    expect(plan.targets).toEqual([0, 2]);
  });
});

describe("planCelOperation center", () => {
  const document = doc([["aa...", ".....", "....."], [".....", ".....", "....b"]]);
  it("together moves every frame by the shift of the union", () => {
    const plan = planCelOperation(document, 0, 0, [0, 1], { kind: "center", targets: "all", alignment: "together" });
    // Union x 0..4, y 0..2 fills the canvas: nothing to move.
    expect(plan.changes).toEqual([]);
    const narrow = doc([["aa...", ".....", "....."], [".....", ".b...", "....."]]);
    const moved = planCelOperation(narrow, 0, 0, [0], { kind: "center", targets: "all", alignment: "together" });
    // Union x 0..1, y 0..1: both frames move by (1, 0).
    expect(rowsOf(moved)).toEqual({ F0: [".aa..", ".....", "....."], F1: [".....", "..b..", "....."] });
  });
  it("individual centres each frame by itself", () => {
    const plan = planCelOperation(document, 0, 0, [0], { kind: "center", targets: "all", alignment: "individual" });
    expect(rowsOf(plan)).toEqual({ F0: [".....", ".aa..", "....."], F1: [".....", "..b..", "....."] });
  });
  it("skips empty frames and frames already centred", () => {
    const plan = planCelOperation(doc([[".....", "..a..", "....."], [".....", ".....", "....."]]), 0, 0, [0],
      { kind: "center", targets: "all", alignment: "individual" });
    expect(plan.changes).toEqual([]);
  });
  it("answers a blocked plan without changes on a locked or hidden layer", () => {
    for (const layer of [{ locked: true }, { visible: false }]) {
      const plan = planCelOperation(doc([["a....", ".....", "....."]], layer), 0, 0, [0],
        { kind: "center", targets: "current", alignment: "individual" });
      expect(plan).toMatchObject({ blocked: true, changes: [], targets: [0] });
    }
  });
});

describe("planCelOperation refusals", () => {
  const document = doc([["a....", ".....", "....."], [".....", ".....", "....."]]);
  it.each([
    ["a frame index naming no frame", 2, 0, [0], { kind: "clone", targets: "all" }],
    ["a layer index naming no layer", 0, 1, [0], { kind: "clone", targets: "all" }],
    ["an empty frame selection", 0, 0, [], { kind: "clone", targets: "all" }],
    ["repeated selected frames", 0, 0, [0, 0], { kind: "clone", targets: "all" }],
    ["a selected frame that does not exist", 0, 0, [0, 2], { kind: "clone", targets: "all" }],
    ["an unknown kind", 0, 0, [0], { kind: "shift", targets: "all" }],
    ["clone of the current frame", 0, 0, [0], { kind: "clone", targets: "current" }],
    ["center without alignment", 0, 0, [0], { kind: "center", targets: "all" }],
  ])('refuses %s with "Invalid cel operation"', (_name, frame, layer, selected, operation) => {
    expect(() => planCelOperation(document, frame, layer, selected, operation as CelOperation)).toThrow(
      new Error("Invalid cel operation"),
    );
  });
});

describe("previewCelOperationFrame", () => {
  it("composites the frame with its planned change and leaves the document alone", () => {
    const document = doc([["a....", ".....", "....."], [".....", ".....", "....."]]);
    const plan = planCelOperation(document, 0, 0, [0], { kind: "clone", targets: "all" });
    expect(celRows(previewCelOperationFrame(document, plan, 1), 5, palette)).toEqual(["a....", ".....", "....."]);
    expect(document.frames[1].cels[0].every((p) => p === 0)).toBe(true);
  });
});
