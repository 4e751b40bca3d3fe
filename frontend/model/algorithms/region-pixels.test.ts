import { describe, expect, it } from "vitest";
import type { Selection } from "../selection-region";
import { extractRegion, moveRegionPixels } from "./region-pixels";
import { celFromRows, celRows } from "./test-fixtures";

// "h" is half-transparent white, "," transparent with colour bits.
const palette = { ".": 0, ",": 0x12345600, a: 0xaa0000ff, b: 0x00bb00ff, c: 0x0000ccff, h: 0xffffff80, x: 0x000000ff };

describe("extractRegion", () => {
  it("copies the box and zeroes what the mask leaves out", () => {
    const cel = celFromRows(["abc", "cba", "xxx"], palette);
    const region: Selection = { x: 1, y: 0, width: 2, height: 2, mask: Uint8Array.from([1, 0, 0, 1]) };
    expect(celRows(extractRegion(cel, 3, region), 2, palette)).toEqual(["b.", ".a"]);
  });
});

describe("moveRegionPixels", () => {
  const cel = celFromRows(["ab...", "cx...", "....."], palette);
  const moves: Array<{ name: string; region: Selection; dx: number; dy: number; rows: string[]; at: [number, number] }> = [
    {
      name: "moves a box and clears where it was",
      region: { x: 0, y: 0, width: 2, height: 2 }, dx: 2, dy: 1,
      rows: [".....", "..ab.", "..cx."], at: [2, 1],
    },
    {
      name: "moves only the masked pixels, leaving the others in place",
      region: { x: 0, y: 0, width: 2, height: 2, mask: Uint8Array.from([1, 0, 0, 1]) }, dx: 1, dy: 1,
      rows: [".b...", "ca...", "..x.."], at: [1, 1],
    },
    {
      name: "stops at the edge: 5 left from 2 pixels away moves 2",
      region: { x: 2, y: 0, width: 1, height: 1 }, dx: -5, dy: 0,
      rows: ["ab...", "cx...", "....."], at: [0, 0],
    },
  ];
  it.each(moves)("$name", ({ region, dx, dy, rows, at }) => {
    const { next, target } = moveRegionPixels(cel, 5, 3, region, dx, dy);
    expect(celRows(next, 5, palette)).toEqual(rows);
    expect([target.x, target.y, target.width, target.height]).toEqual([at[0], at[1], region.width, region.height]);
    expect(target.mask).toEqual(region.mask);
  });

  it("composites the moved pixels over what lies beneath", () => {
    const under = celFromRows(["hx"], palette);
    const { next } = moveRegionPixels(under, 2, 1, { x: 0, y: 0, width: 1, height: 1 }, 1, 0);
    expect(next[0]).toBe(0);
    expect(next[1]).toBe(0x808080ff);
  });

  it("answers an unchanged copy for a move that ends where it started", () => {
    const { next, target } = moveRegionPixels(cel, 5, 3, { x: 0, y: 0, width: 5, height: 3 }, 1, -1);
    expect(next).toEqual(cel);
    expect(next).not.toBe(cel);
    expect(target).toMatchObject({ x: 0, y: 0 });
  });
});
