import { describe, expect, it } from "vitest";
import type { Selection } from "../selection-region";
import { combineSelection, invertedSelection, maskToSelection, type SelectionMode } from "./selection";
import { selectionRows } from "./test-fixtures";

const W = 6;
const H = 4;
const box = (x: number, y: number, width: number, height: number): Selection => ({ x, y, width, height });

describe("maskToSelection", () => {
  it("answers null for an empty mask", () => {
    expect(maskToSelection(new Uint8Array(W * H), W, H)).toBeNull();
  });
  it("answers a plain box when the set bytes fill it", () => {
    const mask = new Uint8Array(W * H);
    mask.set([7, 7], 1 * W + 2);
    mask.set([1, 1], 2 * W + 2);
    expect(maskToSelection(mask, W, H)).toEqual(box(2, 1, 2, 2));
  });
  it("cuts a 0/1 mask of the tight box otherwise", () => {
    const mask = new Uint8Array(W * H);
    mask[1 * W + 1] = 1;
    mask[2 * W + 3] = 9;
    expect(maskToSelection(mask, W, H)).toEqual({ ...box(1, 1, 3, 2), mask: Uint8Array.from([1, 0, 0, 0, 0, 1]) });
  });
});

describe("combineSelection", () => {
  const cases: Array<{ name: string; present: Selection | null; region: Selection | null; mode: SelectionMode; rows: string[]; masked: boolean }> = [
    {
      name: "replace keeps only the part of the region inside the canvas",
      present: box(0, 0, 1, 1), region: box(4, -2, 5, 4), mode: "replace",
      rows: ["....##", "....##", "......", "......"], masked: false,
    },
    {
      name: "replace with a region entirely outside clears",
      present: box(0, 0, 2, 2), region: box(10, 10, 2, 2), mode: "replace",
      rows: ["......", "......", "......", "......"], masked: false,
    },
    {
      name: "add of a box continuing the first along a full side gives one plain box",
      present: box(1, 1, 2, 2), region: box(3, 1, 2, 2), mode: "add",
      rows: ["......", ".####.", ".####.", "......"], masked: false,
    },
    {
      name: "add of a partly overlapping box gives a masked box",
      present: box(0, 0, 3, 2), region: box(2, 1, 3, 2), mode: "add",
      rows: ["###...", "#####.", "..###.", "......"], masked: true,
    },
    {
      name: "subtract cuts the region out of the present selection",
      present: box(0, 0, 4, 3), region: box(1, 1, 2, 1), mode: "subtract",
      rows: ["####..", "#..#..", "####..", "......"], masked: true,
    },
    {
      name: "subtract of the whole present selection leaves nothing",
      present: box(1, 1, 2, 2), region: box(0, 0, 6, 4), mode: "subtract",
      rows: ["......", "......", "......", "......"], masked: false,
    },
    {
      name: "add with no present selection is the region",
      present: null, region: box(5, 3, 2, 2), mode: "add",
      rows: ["......", "......", "......", ".....#"], masked: false,
    },
    {
      name: "subtract of nothing leaves the present selection",
      present: { ...box(0, 0, 2, 1), mask: Uint8Array.from([1, 0]) }, region: null, mode: "subtract",
      rows: ["#.....", "......", "......", "......"], masked: false,
    },
  ];
  it.each(cases)("$name", ({ present, region, mode, rows, masked }) => {
    const result = combineSelection(present, region, W, H, mode);
    expect(selectionRows(result, W, H)).toEqual(rows);
    expect(result?.mask !== undefined).toBe(masked);
  });
  it("uses a masked region's mask", () => {
    const region = { ...box(0, 0, 3, 1), mask: Uint8Array.from([1, 0, 1]) };
    expect(selectionRows(combineSelection(null, region, 3, 1, "replace"), 3, 1)).toEqual(["#.#"]);
  });
  it('refuses an unknown mode with "Invalid selection mode"', () => {
    expect(() => combineSelection(null, box(0, 0, 1, 1), W, H, "xor" as SelectionMode)).toThrow(
      new Error("Invalid selection mode"),
    );
  });
});

describe("invertedSelection", () => {
  it("selects the whole canvas without a selection, and inverting that gives none", () => {
    const all = invertedSelection(null, W, H);
    expect(all).toEqual(box(0, 0, W, H));
    expect(invertedSelection(all, W, H)).toBeNull();
  });
  it("inverts a box into a masked frame around it", () => {
    expect(selectionRows(invertedSelection(box(1, 1, 4, 2), W, H), W, H)).toEqual([
      "######", "#....#", "#....#", "######",
    ]);
  });
});
