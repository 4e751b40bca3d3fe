import { describe, expect, it } from "vitest";
import { ditherAllows, pickTwoColor, requireTwoColors, type DitherMode } from "./dither";
import type { PaintColor } from "./paint";

/** The pattern over a 2x2 block, row by row, as 1 (painted) and 0. */
function block(dither: DitherMode): number[] {
  return [ditherAllows(0, 0, dither), ditherAllows(1, 0, dither), ditherAllows(0, 1, dither), ditherAllows(1, 1, dither)].map(Number);
}

describe("ditherAllows", () => {
  it.each<[DitherMode, number[]]>([
    ["off", [1, 1, 1, 1]],
    ["twoColor", [1, 1, 1, 1]],
    ["sparse", [1, 0, 0, 0]],
    ["checker", [1, 0, 0, 1]],
    ["dense", [1, 1, 0, 1]],
  ])("'%s' paints %j of each 2x2 block", (dither, expected) => {
    expect(block(dither)).toEqual(expected);
    expect(ditherAllows(6, 8, dither)).toBe(ditherAllows(0, 0, dither));
  });
});

describe("two colours", () => {
  const primary: PaintColor = { color: 0xff0000ff, operation: "over" };
  const secondary: PaintColor = { color: 0x0000ffff, operation: "over" };

  it("paints the secondary colour on even x + y and the primary on odd", () => {
    const brush = { dither: "twoColor" as const };
    expect(pickTwoColor(0, 16, 16, brush, primary, secondary)).toBe(secondary);
    expect(pickTwoColor(1, 16, 16, brush, primary, secondary)).toBe(primary);
    expect(pickTwoColor(17, 16, 16, brush, primary, secondary)).toBe(secondary);
  });

  it("folds mirrored coordinates before choosing", () => {
    // x = 15 on a 16-wide canvas folds to 0 under mirror X.
    expect(pickTwoColor(15, 16, 16, { dither: "twoColor", mirrorX: true }, primary, secondary)).toBe(secondary);
    expect(pickTwoColor(15, 16, 16, { dither: "twoColor" }, primary, secondary)).toBe(primary);
  });

  it("uses the primary colour for every other dither", () => {
    expect(pickTwoColor(0, 16, 16, { dither: "checker" }, primary, secondary)).toBe(primary);
  });

  it("refuses a two-colour brush without a second colour", () => {
    expect(() => requireTwoColors({ dither: "twoColor" }, undefined)).toThrow("Two-color drawing requires both colors");
    expect(() => requireTwoColors({ dither: "twoColor" }, secondary)).not.toThrow();
    expect(() => requireTwoColors({ dither: "off" }, null)).not.toThrow();
  });
});
