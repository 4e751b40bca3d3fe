import { describe, expect, it } from "vitest";
import { rasterizeStroke, type BrushOptions } from "./brush";
import { traceEllipse } from "./ellipse";
import type { Point } from "./geometry";
import type { Selection } from "./selection";
import { shapePoints, shapeStamp, type ShapeKind } from "./shape";

const xy = (points: Point[]) => points.map((p) => `${p.x},${p.y}`);
const painted = (indices: Int32Array, width: number) =>
  Array.from(indices, (i) => `${i % width},${Math.floor(i / width)}`);

/** The ellipse of a w x h box at (x0, y0) by the per-pixel definition, walked over the whole box. */
function ellipseByDefinition(x0: number, y0: number, w: number, h: number, filled: boolean): string[] {
  const cx = x0 + (w - 1) / 2;
  const cy = y0 + (h - 1) / 2;
  const rx = Math.max(0.5, (w - 0.5) / 2);
  const ry = Math.max(0.5, (h - 0.5) / 2);
  const inside = (x: number, y: number) =>
    x >= x0 && x < x0 + w && y >= y0 && y < y0 + h && ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1;
  const result: string[] = [];
  for (let y = y0; y < y0 + h; y++) {
    for (let x = x0; x < x0 + w; x++) {
      if (!inside(x, y)) continue;
      const edge = !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
      if (filled || edge) result.push(`${x},${y}`);
    }
  }
  return result;
}

describe("shapePoints", () => {
  it.each<[string, ShapeKind, Point, Point, boolean, string[]]>([
    ["a rectangle outline, row by row", "rectangle", { x: 3, y: 2 }, { x: 1, y: 0 }, false, ["1,0", "2,0", "3,0", "1,1", "3,1", "1,2", "2,2", "3,2"]],
    ["a filled rectangle", "rectangle", { x: 0, y: 0 }, { x: 1, y: 1 }, true, ["0,0", "1,0", "0,1", "1,1"]],
    ["a one-pixel-wide rectangle", "rectangle", { x: 2, y: 0 }, { x: 2, y: 2 }, false, ["2,0", "2,1", "2,2"]],
    ["a filled 3x3 ellipse is a plus", "ellipse", { x: 0, y: 0 }, { x: 2, y: 2 }, true, ["1,0", "0,1", "1,1", "2,1", "1,2"]],
    ["a 1x1 ellipse is its pixel", "ellipse", { x: 4, y: 4 }, { x: 4, y: 4 }, false, ["4,4"]],
    ["a line", "line", { x: 0, y: 0 }, { x: 3, y: 1 }, false, ["0,0", "1,0", "2,1", "3,1"]],
  ])("%s", (_name, kind, a, b, filled, expected) => {
    expect(xy(shapePoints(kind, a, b, filled))).toEqual(expected);
  });

  it("walks every ellipse of boxes up to 14x14 exactly as the per-pixel definition", () => {
    for (let w = 1; w <= 14; w++) {
      for (let h = 1; h <= 14; h++) {
        for (const filled of [false, true]) {
          const got = xy(shapePoints("ellipse", { x: -3, y: 2 }, { x: -3 + w - 1, y: 2 + h - 1 }, filled));
          expect(got, `${w}x${h} ${filled ? "filled" : "outline"}`).toEqual(ellipseByDefinition(-3, 2, w, h, filled));
        }
      }
    }
  });

  it("matches the definition for large oblong ellipses", () => {
    for (const [w, h] of [[301, 17], [64, 1000], [1024, 1023]]) {
      const got: string[] = [];
      traceEllipse({ x: 0, y: 0, width: w, height: h }, false, (y, fromX, toX) => {
        for (let x = fromX; x <= toX; x++) got.push(`${x},${y}`);
      });
      expect(got).toEqual(ellipseByDefinition(0, 0, w, h, false));
    }
  });
});

describe("shapeStamp", () => {
  it("draws a rectangle as a one-pixel outline whatever the brush size", () => {
    const result = painted(shapeStamp("rectangle", { x: 2, y: 2 }, { x: 4, y: 4 }, false, 16, 16, { size: 5 }), 16);
    expect(result).toEqual(["2,2", "3,2", "4,2", "2,3", "4,3", "2,4", "3,4", "4,4"]);
  });

  it("stamps a line with the full brush", () => {
    const result = painted(shapeStamp("line", { x: 1, y: 1 }, { x: 2, y: 1 }, false, 16, 16, { size: 2 }), 16);
    expect(result).toEqual(["1,1", "2,1", "1,2", "2,2", "3,1", "3,2"]);
  });

  it("draws a uniform line when asked", () => {
    const result = painted(shapeStamp("line", { x: 0, y: 0 }, { x: 5, y: 2 }, false, 16, 16, { uniformLine: true }), 16);
    expect(result).toEqual(["0,0", "1,0", "2,1", "3,1", "4,2", "5,2"]);
  });

  it("keeps mirroring for shapes", () => {
    const result = painted(shapeStamp("rectangle", { x: 0, y: 0 }, { x: 1, y: 0 }, false, 8, 2, { mirrorY: true }), 8);
    expect(result).toEqual(["0,0", "0,1", "1,0", "1,1"]);
  });

  it.each<[string, ShapeKind, Point, Point, boolean, Partial<BrushOptions>, Selection?]>([
    ["a rectangle far past the canvas", "rectangle", { x: -40, y: -3 }, { x: 70, y: 9 }, false, { mirrorX: true }],
    ["a filled ellipse past the canvas", "ellipse", { x: -9, y: -20 }, { x: 12, y: 11 }, true, { mirrorX: true, mirrorY: true, dither: "dense" }],
    ["an ellipse outline past the canvas", "ellipse", { x: 4, y: -30 }, { x: 40, y: 30 }, false, {}],
    ["a wrapping filled rectangle", "rectangle", { x: -20, y: -20 }, { x: 5, y: 3 }, true, { wrap: true }],
    ["a wrapping filled ellipse over the tiled area, mirrored", "ellipse", { x: -16, y: -12 }, { x: 31, y: 23 }, true, { wrap: true, mirrorY: true, mirrorX: true }],
    ["a wrapping ellipse outline, dithered", "ellipse", { x: -10, y: -3 }, { x: 27, y: 20 }, false, { wrap: true, mirrorY: true, dither: "sparse" }],
    ["a filled rectangle inside a masked selection", "rectangle", { x: -3, y: -3 }, { x: 9, y: 7 }, true, {}, { x: 2, y: 1, width: 3, height: 2, mask: Uint8Array.from([1, 0, 1, 0, 1, 0]) }],
  ])("%s paints what stamping every point of the shape paints", (_name, kind, a, b, filled, brush, selection) => {
    const expected = rasterizeStroke(shapePoints(kind, a, b, filled), 16, 12, brush, selection ?? null);
    expect(shapeStamp(kind, a, b, filled, 16, 12, brush, selection ?? null)).toEqual(expected);
  });

  it("draws a Shift line across the three tiles of a 1024-wide canvas in tile mode", () => {
    const brush = { uniformLine: true, wrap: true };
    const result = shapeStamp("line", { x: -1024, y: 3 }, { x: 2047, y: 900 }, false, 1024, 1024, brush);
    // Three widths across, the wrapped line crosses every column of the canvas more than once.
    expect(result.length).toBeGreaterThan(2 * 1024);
    expect(result[0]).toBe(3 * 1024);
    expect(() => shapeStamp("line", { x: -1024, y: 3 }, { x: 2047, y: 40 }, false, 1024, 1024, { uniformLine: true })).toThrow(
      "Invalid uniform line",
    );
  });

  it.each<[string, () => unknown, string]>([
    ["a point beyond four canvas sides", () => shapeStamp("ellipse", { x: 0, y: 0 }, { x: 4097, y: 0 }, true, 8, 8), "Invalid paint point"],
    ["a bad brush", () => shapeStamp("rectangle", { x: 0, y: 0 }, { x: 1, y: 1 }, false, 8, 8, { size: 40 }), "Invalid brush"],
    ["a bad canvas", () => shapeStamp("rectangle", { x: 0, y: 0 }, { x: 1, y: 1 }, false, 8, 0), "Invalid paint dimensions"],
    ["a uniform line of 2,049", () => shapeStamp("line", { x: 0, y: 0 }, { x: 2049, y: 0 }, false, 8, 8, { uniformLine: true }), "Invalid uniform line"],
  ])("refuses %s", (_name, call, message) => {
    expect(call).toThrow(message);
  });
});
