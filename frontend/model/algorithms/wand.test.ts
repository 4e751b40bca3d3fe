import { describe, expect, it } from "vitest";
import { wandSelection } from "./wand";
import { celFromRows, selectionRows } from "./test-fixtures";

// "." and "," are fully transparent with different colour bits; "a" is 50 % transparent red.
const palette = { ".": 0, ",": 0x12345600, R: 0xff0000ff, r: 0xf00000ff, a: 0xff000080, B: 0x0000ffff };
const rows = ["RR.,B", "R.,.B", ",BrRB", "R..aB"];
const cel = celFromRows(rows, palette);

describe("wandSelection", () => {
  const cases = [
    {
      name: "global, tolerance 0, on a transparent pixel selects every alpha-0 pixel whatever its colour bits",
      x: 2, y: 0, contiguous: false, tolerance: 0,
      out: ["..##.", ".###.", "#....", ".##.."],
    },
    {
      name: "contiguous on a transparent pixel selects only its connected part",
      x: 2, y: 0, contiguous: true, tolerance: 0,
      out: ["..##.", ".###.", ".....", "....."],
    },
    {
      name: "global, tolerance 255, on an opaque pixel selects every visible pixel",
      x: 0, y: 0, contiguous: false, tolerance: 255,
      out: ["##..#", "#...#", ".####", "#..##"],
    },
    {
      name: "tolerance 15 admits a channel 15 away but not alpha 127 away",
      x: 3, y: 2, contiguous: false, tolerance: 15,
      out: ["##...", "#....", "..##.", "#...."],
    },
    {
      name: "contiguous with tolerance stays within four-neighbour reach",
      x: 0, y: 0, contiguous: true, tolerance: 15,
      out: ["##...", "#....", ".....", "....."],
    },
    {
      name: "contiguous follows a colour column without wrapping",
      x: 4, y: 3, contiguous: true, tolerance: 0,
      out: ["....#", "....#", "....#", "....#"],
    },
  ];
  it.each(cases)("$name", ({ x, y, contiguous, tolerance, out }) => {
    expect(selectionRows(wandSelection(cel, 5, 4, x, y, contiguous, tolerance), 5, 4)).toEqual(out);
  });

  it("answers a plain box when the matching pixels fill it", () => {
    expect(wandSelection(cel, 5, 4, 4, 0, true, 0)).toEqual({ x: 4, y: 0, width: 1, height: 4 });
  });

  it.each([
    ["a tolerance of 256", 0, 0, 256, cel],
    ["a fractional tolerance", 0, 0, 1.5, cel],
    ["a seed outside the canvas", 5, 0, 0, cel],
    ["a negative seed", 0, -1, 0, cel],
    ["a pixel list of the wrong length", 0, 0, 0, cel.subarray(1)],
  ])('refuses %s with "Invalid wand"', (_name, x, y, tolerance, pixels) => {
    expect(() => wandSelection(pixels, 5, 4, x, y, false, tolerance)).toThrow(new Error("Invalid wand"));
  });
});
