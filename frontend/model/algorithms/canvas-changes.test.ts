import { describe, expect, it } from "vitest";
import type { Layer, Project } from "../document";
import {
  canvasTargets,
  compositeWithChanges,
  exactReplaceCels,
  moveCanvasCels,
  transformCanvasCels,
  type CanvasScope,
} from "./canvas-changes";
import { celFromRows, celRows } from "./test-fixtures";

const palette = { ".": 0, ",": 0x12345600, a: 0xaa0000ff, b: 0x00bb00ff, c: 0x0000ccff };

/** A document of 3x2 cels; `cels[f][l]` as rows; layers are visible and unlocked unless overridden. */
function doc(cels: string[][][], layers: Array<Partial<Layer>> = []): Project {
  return {
    format: "kadro", version: 5, name: "t", width: cels[0][0][0].length, height: cels[0][0].length,
    layers: cels[0].map((_, l) => ({ id: `L${l}`, name: "", visible: true, locked: false, opacity: 1, ...layers[l] })),
    frames: cels.map((frame, f) => ({ id: `F${f}`, durationMs: 100, cels: frame.map((rows) => celFromRows(rows, palette)) })),
  };
}

const ab = ["ab.", "..."];
const blank = ["...", "..."];
const names = (changes: Array<{ frameId: string; layerId: string }>) => changes.map((c) => `${c.frameId}/${c.layerId}`);

describe("canvasTargets", () => {
  const document = doc([[ab, ab, ab], [ab, ab, ab], [ab, ab, ab]], [{}, { locked: true }, { visible: true }]);
  it.each([
    [{ frames: "current", layers: "current" }, [1], ["F1/L0"]],
    [{ frames: "current", layers: "editable" }, [1], ["F1/L0", "F1/L2"]],
    [{ frames: "all", layers: "current" }, [1], ["F0/L0", "F1/L0", "F2/L0"]],
    [{ frames: "selected", layers: "editable" }, [2, 0, 2], ["F2/L0", "F2/L2", "F0/L0", "F0/L2"]],
  ] as Array<[CanvasScope, number[], string[]]>)("%o over selected %o", (scope, selected, out) => {
    const targets = canvasTargets(document, 1, 0, selected, scope);
    expect(names(targets)).toEqual(out);
    expect(targets[0].pixels).toBe(document.frames[Number(out[0][1])].cels[0]);
  });

  it("has no targets when the current layer is locked and the scope is the current layer", () => {
    expect(canvasTargets(document, 0, 1, [0], { frames: "all", layers: "current" })).toEqual([]);
  });

  it.each([
    ["a frame index naming no frame", 3, 0, [0], { frames: "current", layers: "current" }, "Invalid canvas scope"],
    ["a layer index naming no layer", 0, -1, [0], { frames: "current", layers: "current" }, "Invalid canvas scope"],
    ["an unknown frame scope", 0, 0, [0], { frames: "some", layers: "current" }, "Invalid canvas scope"],
    ["an unknown layer scope", 0, 0, [0], { frames: "all", layers: "visible" }, "Invalid canvas scope"],
    ["a selected frame that does not exist", 0, 0, [0, 3], { frames: "selected", layers: "current" }, "Invalid target frame"],
    ["a fractional selected frame", 0, 0, [0.5], { frames: "selected", layers: "current" }, "Invalid target frame"],
  ])("refuses %s", (_name, frame, layer, selected, scope, text) => {
    expect(() => canvasTargets(document, frame, layer, selected, scope as CanvasScope)).toThrow(new Error(text));
  });
});

describe("moveCanvasCels", () => {
  const document = doc([[["abc", "..."]]]);
  it.each([
    { wrap: false, out: [".ab", "..."] },
    { wrap: true, out: ["cab", "..."] },
  ])("moves one pixel right with wrap $wrap", ({ wrap, out }) => {
    const [change] = moveCanvasCels(document, 0, 0, [0], 1, 0, { frames: "current", layers: "current", wrap });
    expect(celRows(change.pixels, 3, palette)).toEqual(out);
    expect(celRows(document.frames[0].cels[0], 3, palette)).toEqual(["abc", "..."]);
  });

  it("leaves out cels that come out identical", () => {
    const two = doc([[blank, ab], [["aaa", "aaa"], blank]]);
    const changes = moveCanvasCels(two, 0, 0, [0], 3, 2, { frames: "all", layers: "editable", wrap: true });
    expect(changes).toEqual([]);
    expect(names(moveCanvasCels(two, 0, 0, [0], 1, 0, { frames: "all", layers: "editable", wrap: false }))).toEqual(["F0/L1", "F1/L0"]);
  });

  it('refuses a fractional move with "Invalid canvas shift" even when nothing would move', () => {
    const locked = doc([[ab]], [{ locked: true }]);
    expect(() => moveCanvasCels(locked, 0, 0, [0], 0.5, 0, { frames: "current", layers: "current", wrap: false })).toThrow(
      new Error("Invalid canvas shift"),
    );
  });
});

describe("exactReplaceCels", () => {
  const document = doc([[[",a.", "a.."], ["bbb", "bbb"]], [["a..", "..."], [".,,", "..."]]]);
  const everywhere = { frames: "all", layers: "editable" } as const;
  it("replaces the exact value in every target cel that holds it", () => {
    const changes = exactReplaceCels(document, 0, 0, [0], 1, 0, 0x0000ccff, everywhere);
    expect(names(changes)).toEqual(["F0/L0", "F1/L0"]);
    expect(celRows(changes[0].pixels, 3, palette)).toEqual([",c.", "c.."]);
  });
  it("tells transparent pixels with different colour bits apart", () => {
    const changes = exactReplaceCels(document, 0, 0, [0], 0, 0, 0xaa0000ff, everywhere);
    expect(names(changes)).toEqual(["F0/L0", "F1/L1"]);
    expect(celRows(changes[1].pixels, 3, palette)).toEqual([".aa", "..."]);
  });
  it("answers nothing for a pixel's own value", () => {
    expect(exactReplaceCels(document, 0, 0, [0], 1, 0, 0xaa0000ff, everywhere)).toEqual([]);
  });
  it.each([
    [3, 0, 0], [0, 2, 0], [0.5, 0, 0], [0, 0, -1], [0, 0, 2 ** 32], [0, 0, 1.5],
  ])('refuses (%d, %d) with value %d as "Invalid replacement"', (x, y, value) => {
    expect(() => exactReplaceCels(document, 0, 0, [0], x, y, value, everywhere)).toThrow(new Error("Invalid replacement"));
  });
});

describe("transformCanvasCels", () => {
  it("turns a 4x2 cel about its centre, keeping its size", () => {
    const document = doc([[["abcc", "cbaa"]]]);
    const [change] = transformCanvasCels(document, 0, 0, [0], { kind: "rotateCW", frames: "current", layers: "current" });
    expect(celRows(change.pixels, 4, palette)).toEqual([".bb.", ".ac."]);
  });
  it("leaves out cels that a flip does not change", () => {
    const document = doc([[["aba", "..."], ["ab.", "..."]]]);
    expect(names(transformCanvasCels(document, 0, 0, [0], { kind: "flipX", frames: "all", layers: "editable" }))).toEqual(["F0/L1"]);
  });
  it('refuses an unknown kind with "Invalid transform kind"', () => {
    const document = doc([[ab]]);
    expect(() =>
      transformCanvasCels(document, 0, 0, [0], { kind: "rotate", frames: "all", layers: "editable" } as never),
    ).toThrow(new Error("Invalid transform kind"));
  });
});

describe("compositeWithChanges", () => {
  it("substitutes the listed cels of that frame only", () => {
    const document = doc([[["a..", "..."], ["...", "..."]], [["b..", "..."], ["...", "..."]]]);
    const changes = [
      { frameId: "F0", layerId: "L1", pixels: celFromRows([".c.", "..."], palette) },
      { frameId: "F1", layerId: "L0", pixels: celFromRows(["..c", "..."], palette) },
    ];
    expect(celRows(compositeWithChanges(document, changes, 0), 3, palette)).toEqual(["ac.", "..."]);
    expect(celRows(compositeWithChanges(document, changes, 1), 3, palette)).toEqual(["..c", "..."]);
    expect(celRows(document.frames[0].cels[1], 3, palette)).toEqual(["...", "..."]);
  });
});
