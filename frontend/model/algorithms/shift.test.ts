import { describe, expect, it } from "vitest";
import { shiftCel } from "./shift";
import { celFromRows, celRows } from "./test-fixtures";

const palette = { ".": 0, a: 1, b: 2, c: 3, d: 4, e: 5, f: 6 };
const cel = celFromRows(["abc", "def"], palette);
const shift = (dx: number, dy: number, wrap: boolean) => celRows(shiftCel(cel, 3, 2, dx, dy, wrap), 3, palette);

describe("shiftCel", () => {
  it.each([
    { dx: 1, dy: 0, wrap: false, out: [".ab", ".de"] },
    { dx: 1, dy: 0, wrap: true, out: ["cab", "fde"] },
    { dx: -1, dy: 1, wrap: false, out: ["...", "bc."] },
    { dx: -1, dy: 1, wrap: true, out: ["efd", "bca"] },
    { dx: 0, dy: 0, wrap: false, out: ["abc", "def"] },
    { dx: 3, dy: 0, wrap: false, out: ["...", "..."] },
    { dx: -7, dy: 5, wrap: true, out: ["efd", "bca"] },
  ])("moves ($dx, $dy) with wrap $wrap", ({ dx, dy, wrap, out }) => {
    expect(shift(dx, dy, wrap)).toEqual(out);
  });

  it.each([
    ["a fractional shift", 3, 2, 0.5, 0, false, cel],
    ["an unsafe shift", 3, 2, 2 ** 53, 0, false, cel],
    ["a zero width", 0, 2, 0, 0, false, new Uint32Array(0)],
    ["a wrong pixel count", 3, 2, 0, 0, false, cel.subarray(1)],
    ["a non-boolean wrap", 3, 2, 0, 0, 1 as unknown as boolean, cel],
  ])('refuses %s with "Invalid canvas shift"', (_name, w, h, dx, dy, wrap, pixels) => {
    expect(() => shiftCel(pixels, w, h, dx, dy, wrap)).toThrow(new Error("Invalid canvas shift"));
  });
});
