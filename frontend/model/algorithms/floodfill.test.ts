import { describe, expect, it } from "vitest";
import { fillIndices, samePixel, type FillMode } from "./floodfill";
import { celFromRows, indexRows } from "./test-fixtures";
import type { Selection } from "../selection-region";
import { randomInt, seededRandom } from "../test-random";

// "." and "," are fully transparent with different colour bits.
const palette = { ".": 0, ",": 0x12345600, R: 0xff0000ff, B: 0x0000ffff };
const RED = 0xff0000ff;
const GREEN = 0x00ff00ff;

describe("samePixel", () => {
  it.each([
    [0xff0000ff, 0xff0000ff, true],
    [0xff0000ff, 0xff0000fe, false],
    [0, 0x12345600, true],
    [0x12345600, 0xff000001, false],
  ])("samePixel(%i, %i) is %s", (a, b, same) => expect(samePixel(a, b)).toBe(same));
});

describe("fillIndices", () => {
  const rows = [
    ".,RR.",
    ",.R..",
    "RRR.,",
    "...R.",
  ];
  const cel = celFromRows(rows, palette);
  const cases: Array<{ name: string; x: number; y: number; value: number; mode: FillMode; wrap?: boolean; selection?: Selection; out: string[] }> = [
    {
      name: "contiguous from a transparent pixel spreads over connected transparent pixels whatever their bits",
      x: 0, y: 0, value: GREEN, mode: "contiguous",
      out: ["##...", "##...", ".....", "....."],
    },
    {
      name: "contiguous with wrap continues across the edges",
      x: 0, y: 0, value: GREEN, mode: "contiguous", wrap: true,
      out: ["##..#", "##.##", "...##", "###.#"],
    },
    {
      name: "global takes every pixel of the seed's colour",
      x: 4, y: 3, value: GREEN, mode: "global",
      out: ["##..#", "##.##", "...##", "###.#"],
    },
    {
      name: "global inside a selection takes only selected pixels",
      x: 2, y: 0, value: GREEN, mode: "global", selection: { x: 1, y: 0, width: 3, height: 3, mask: Uint8Array.from([1, 1, 0, 1, 1, 1, 1, 1, 1]) },
      out: ["..#..", "..#..", ".##..", "....."],
    },
    {
      name: "contiguous stops at the selection's edge",
      x: 2, y: 2, value: GREEN, mode: "contiguous", selection: { x: 1, y: 1, width: 4, height: 3 },
      out: [".....", "..#..", ".##..", "....."],
    },
    {
      name: "a seed outside the selection paints nothing",
      x: 0, y: 0, value: GREEN, mode: "global", selection: { x: 1, y: 1, width: 1, height: 1 },
      out: [".....", ".....", ".....", "....."],
    },
    {
      name: "the seed's own colour paints nothing",
      x: 2, y: 0, value: RED, mode: "contiguous",
      out: [".....", ".....", ".....", "....."],
    },
    {
      name: "a transparent value on a transparent seed paints nothing",
      x: 1, y: 0, value: 0x0000ff00, mode: "global",
      out: [".....", ".....", ".....", "....."],
    },
    {
      name: "a seed outside the canvas paints nothing",
      x: 5, y: 0, value: GREEN, mode: "global",
      out: [".....", ".....", ".....", "....."],
    },
  ];
  it.each(cases)("$name", ({ x, y, value, mode, wrap, selection, out }) => {
    expect(indexRows(fillIndices(cel, 5, 4, x, y, value, mode, selection ?? null, wrap), 5, 4)).toEqual(out);
  });

  it("lists the contiguous pixels in breadth-first order (left, right, up, down)", () => {
    const open = new Uint32Array(9);
    expect(Array.from(fillIndices(open, 3, 3, 1, 1, RED, "contiguous", null))).toEqual([4, 3, 5, 1, 7, 0, 6, 2, 8]);
  });

  it("lists global pixels in index order", () => {
    expect(Array.from(fillIndices(cel, 5, 4, 2, 0, GREEN, "global", null))).toEqual([2, 3, 7, 10, 11, 12, 18]);
  });

  it.each([
    ["a mode", "flood", 5, 4, cel, "Invalid fill mode"],
    ["a width", "global", 0, 4, cel, "Invalid fill dimensions"],
    ["a height over 1024", "global", 5, 1025, cel, "Invalid fill dimensions"],
    ["a pixel count", "global", 5, 4, cel.subarray(1), "Invalid fill dimensions"],
  ])("refuses a bad %s", (_name, mode, w, h, pixels, text) => {
    expect(() => fillIndices(pixels, w, h, 0, 0, GREEN, mode as FillMode, null)).toThrow(new Error(text));
  });
});

describe("fillIndices against a plain search", () => {
  // Small random cels of three colours (two of them transparent with different bits), on
  // sides down to 1 so that wrapping onto the pixel itself is exercised.
  const colours = [0, 0x11111100, RED];
  function oracle(cel: Uint32Array, w: number, h: number, x: number, y: number, wrap: boolean, sel: Selection | null): number[] {
    const seed = cel[y * w + x];
    const inSel = (px: number, py: number) =>
      !sel || (px >= sel.x && py >= sel.y && px < sel.x + sel.width && py < sel.y + sel.height && (!sel.mask || sel.mask[(py - sel.y) * sel.width + px - sel.x] !== 0));
    const taken = new Set<number>();
    const stack: Array<[number, number]> = [[x, y]];
    while (stack.length > 0) {
      const [px, py] = stack.pop()!;
      const index = py * w + px;
      if (taken.has(index) || !samePixel(cel[index], seed) || !inSel(px, py)) continue;
      taken.add(index);
      for (const [dx, dy] of [[-1, 0], [1, 0], [0, -1], [0, 1]]) {
        let nx = px + dx;
        let ny = py + dy;
        if (wrap) {
          nx = (nx + w) % w;
          ny = (ny + h) % h;
        } else if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
        stack.push([nx, ny]);
      }
    }
    return [...taken].sort((a, b) => a - b);
  }

  it("takes the same pixels on 300 random cels", () => {
    const random = seededRandom(7);
    for (let round = 0; round < 300; round++) {
      const w = 1 + randomInt(random, 6);
      const h = 1 + randomInt(random, 6);
      const cel = Uint32Array.from({ length: w * h }, () => colours[randomInt(random, 3)]);
      const x = randomInt(random, w);
      const y = randomInt(random, h);
      const wrap = random() < 0.5;
      const selection: Selection | null =
        random() < 0.3 ? { x: 0, y: 0, width: w, height: h, mask: Uint8Array.from({ length: w * h }, () => (random() < 0.8 ? 1 : 0)) } : null;
      const got = Array.from(fillIndices(cel, w, h, x, y, GREEN, "contiguous", selection, wrap));
      expect(new Set(got).size).toBe(got.length);
      expect([...got].sort((a, b) => a - b)).toEqual(oracle(cel, w, h, x, y, wrap, selection));
    }
  });
});
