import { describe, expect, it } from "vitest";
import type { Selection } from "../selection-region";
import { canRotateRegion, transformRegionPixels, type SelectionTransformKind } from "./selection-transform";
import { celFromRows, celRows, selectionRows } from "./test-fixtures";

const palette = { ".": 0, a: 1, b: 2, c: 3, d: 4, e: 5, f: 6, z: 9 };

describe("transformRegionPixels", () => {
  const cel = celFromRows(["abc.", "def.", "...z"], palette);
  const box: Selection = { x: 0, y: 0, width: 3, height: 2 };
  it.each([
    { kind: "flipX", out: ["cba.", "fed.", "...z"], target: { x: 0, y: 0, width: 3, height: 2 } },
    { kind: "flipY", out: ["def.", "abc.", "...z"], target: { x: 0, y: 0, width: 3, height: 2 } },
    { kind: "rotate", out: ["da..", "eb..", "fc.z"], target: { x: 0, y: 0, width: 2, height: 3 } },
    { kind: "rotateCCW", out: ["cf..", "be..", "ad.z"], target: { x: 0, y: 0, width: 2, height: 3 } },
  ] as Array<{ kind: SelectionTransformKind; out: string[]; target: Selection }>)("$kind of a box", ({ kind, out, target }) => {
    const result = transformRegionPixels(cel, 4, 3, box, kind);
    expect(celRows(result.next, 4, palette)).toEqual(out);
    expect(result.target).toEqual(target);
  });

  it("turns a 3x5 selection at (29, 2) of a 32x32 canvas into 5x3 at (27, 2)", () => {
    const region: Selection = { x: 29, y: 2, width: 3, height: 5 };
    expect(canRotateRegion(region, 32, 32)).toBe(true);
    const { target } = transformRegionPixels(new Uint32Array(1024), 32, 32, region, "rotate");
    expect(target).toEqual({ x: 27, y: 2, width: 5, height: 3 });
  });

  it("writes a masked region's pixels and gives the target a mask of the written positions", () => {
    const region: Selection = { x: 0, y: 0, width: 3, height: 2, mask: Uint8Array.from([1, 1, 0, 0, 0, 1]) };
    const { next, target } = transformRegionPixels(cel, 4, 3, region, "flipX");
    expect(celRows(next, 4, palette)).toEqual([".ba.", "fe..", "...z"]);
    expect(selectionRows(target, 4, 3)).toEqual([".##.", "#...", "...."]);
  });

  it("refuses to turn a region that does not fit the other way", () => {
    expect(canRotateRegion({ x: 0, y: 0, width: 4, height: 2 }, 4, 2)).toBe(false);
    expect(canRotateRegion({ x: 0, y: 0, width: 2, height: 2 }, 4, 2)).toBe(true);
  });
});
