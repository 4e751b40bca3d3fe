import { describe, expect, it } from "vitest";
import type { Point } from "./geometry";
import { MAX_TILED_UNIFORM_LINE_SPAN, traceLine, uniformLinePoints } from "./line";

function line(x0: number, y0: number, x1: number, y1: number): Point[] {
  const points: Point[] = [];
  traceLine(x0, y0, x1, y1, (x, y) => points.push({ x, y }));
  return points;
}

const pts = (...xy: number[]): Point[] =>
  Array.from({ length: xy.length / 2 }, (_, i) => ({ x: xy[2 * i], y: xy[2 * i + 1] }));

describe("Bresenham line", () => {
  it.each([
    ["(0,0) to (3,1)", [0, 0, 3, 1], pts(0, 0, 1, 0, 2, 1, 3, 1)],
    ["backwards, (3,1) to (0,0)", [3, 1, 0, 0], pts(3, 1, 2, 1, 1, 0, 0, 0)],
    ["steep, (0,0) to (1,3)", [0, 0, 1, 3], pts(0, 0, 0, 1, 1, 2, 1, 3)],
    ["a single point", [2, 2, 2, 2], pts(2, 2)],
    ["diagonal up-left", [2, 2, 0, 0], pts(2, 2, 1, 1, 0, 0)],
  ])("%s", (_name, [x0, y0, x1, y1], expected) => {
    expect(line(x0, y0, x1, y1)).toEqual(expected);
  });

  it("is 8-connected with max(|dx|,|dy|) + 1 points from end to end in every octant", () => {
    for (let dx = -7; dx <= 7; dx++) {
      for (let dy = -7; dy <= 7; dy++) {
        const points = line(-3, 2, -3 + dx, 2 + dy);
        expect(points.length).toBe(Math.max(Math.abs(dx), Math.abs(dy)) + 1);
        expect(points[0]).toEqual({ x: -3, y: 2 });
        expect(points[points.length - 1]).toEqual({ x: -3 + dx, y: 2 + dy });
        for (let i = 1; i < points.length; i++) {
          expect(Math.max(Math.abs(points[i].x - points[i - 1].x), Math.abs(points[i].y - points[i - 1].y))).toBe(1);
        }
      }
    }
  });
});

describe("uniform line", () => {
  it.each([
    ["runs of two, (0,0) to (5,2)", { x: 0, y: 0 }, { x: 5, y: 2 }, pts(0, 0, 1, 0, 2, 1, 3, 1, 4, 2, 5, 2)],
    [
      "snaps to its major axis and reaches the distance, (0,0) to (9,1)",
      { x: 0, y: 0 },
      { x: 9, y: 1 },
      pts(0, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8, 0, 9, 0, 10, 0),
    ],
    ["steep and backwards, (0,0) to (-2,-5)", { x: 0, y: 0 }, { x: -2, y: -5 }, pts(0, 0, 0, -1, -1, -2, -1, -3, -2, -4, -2, -5)],
    ["a diagonal", { x: 1, y: 1 }, { x: 3, y: 3 }, pts(1, 1, 2, 2, 3, 3)],
    ["a single point", { x: 4, y: 4 }, { x: 4, y: 4 }, pts(4, 4)],
  ])("%s", (_name, a, b, expected) => {
    expect(uniformLinePoints(a, b)).toEqual(expected);
  });

  it.each([
    ["a span of 2,049", { x: 0, y: 0 }, { x: 2049, y: 3 }],
    ["a fractional coordinate", { x: 0.5, y: 0 }, { x: 3, y: 3 }],
    ["an unsafe integer", { x: 2 ** 53, y: 0 }, { x: 3, y: 3 }],
  ])("refuses %s", (_name, a, b) => {
    expect(() => uniformLinePoints(a, b)).toThrow("Invalid uniform line");
  });

  it("spans 2,048 pixels, and three tiled canvas widths with the tiled limit", () => {
    expect(uniformLinePoints({ x: 0, y: 0 }, { x: 2048, y: 0 })).toHaveLength(2049);
    const tiled = uniformLinePoints({ x: -1024, y: 0 }, { x: 2047, y: 7 }, MAX_TILED_UNIFORM_LINE_SPAN);
    expect(tiled[0]).toEqual({ x: -1024, y: 0 });
    // Snapped to its axis, it runs on until its length reaches the distance.
    expect(tiled[tiled.length - 1]).toEqual({ x: 2048, y: 0 });
  });
});
