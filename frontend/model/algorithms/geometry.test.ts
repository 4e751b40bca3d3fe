import { describe, expect, it } from "vitest";
import { rectFromPoints, snapDiagonal, wrapCoordinate, wrapPoint } from "./geometry";

describe("wrapCoordinate", () => {
  it.each([
    [0, 16, 0],
    [15, 16, 15],
    [16, 16, 0],
    [-1, 16, 15],
    [-16, 16, 0],
    [-17, 16, 15],
    [47, 16, 15],
  ])("wraps %i into 0..%i-1 as %i", (v, n, expected) => {
    expect(wrapCoordinate(v, n)).toBe(expected);
  });

  it("wraps both axes of a point", () => {
    expect(wrapPoint(-1, 33, 16, 32)).toEqual({ x: 15, y: 1 });
  });
});

describe("rectFromPoints", () => {
  it("spans both corners in any drag direction", () => {
    expect(rectFromPoints({ x: 5, y: 2 }, { x: 1, y: 7 })).toEqual({ x: 1, y: 2, width: 5, height: 6 });
    expect(rectFromPoints({ x: 3, y: 3 }, { x: 3, y: 3 })).toEqual({ x: 3, y: 3, width: 1, height: 1 });
  });
});

describe("snapDiagonal", () => {
  const canvas = { x: 0, y: 0, width: 16, height: 16 };
  it.each([
    ["towards the far corner, stopped by the canvas edge", { x: 10, y: 10 }, { x: 20, y: 12 }, canvas, { x: 15, y: 15 }],
    ["up and left by the longer side", { x: 8, y: 8 }, { x: 6, y: 3 }, canvas, { x: 3, y: 3 }],
    ["a vertical drag turns right", { x: 4, y: 4 }, { x: 4, y: 1 }, canvas, { x: 7, y: 1 }],
    ["no drag stays put", { x: 4, y: 4 }, { x: 4, y: 4 }, canvas, { x: 4, y: 4 }],
    [
      "within the tiled area of tile mode",
      { x: 0, y: 0 },
      { x: -30, y: -5 },
      { x: -16, y: -16, width: 48, height: 48 },
      { x: -16, y: -16 },
    ],
  ])("%s", (_name, start, end, bounds, expected) => {
    expect(snapDiagonal(start, end, bounds)).toEqual(expected);
  });
});
