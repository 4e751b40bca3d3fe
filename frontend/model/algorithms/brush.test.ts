import { describe, expect, it } from "vitest";
import {
  DEFAULT_BRUSH,
  checkPaintDimensions,
  checkPaintPoint,
  lineStamp,
  normalizeBrush,
  rasterizeStroke,
  type BrushOptions,
} from "./brush";
import { ditherAllows, type DitherMode } from "./dither";
import type { Point } from "./geometry";
import { selectionContains, type Selection } from "./selection";

/** Indices as "x,y" texts, in order, for readable expectations. */
function painted(indices: Int32Array, width: number): string[] {
  return Array.from(indices, (i) => `${i % width},${Math.floor(i / width)}`);
}

const sorted = (list: string[]) => [...list].sort();

describe("normalizeBrush", () => {
  it("fills missing fields from the default brush and passes other fields through", () => {
    expect(normalizeBrush({})).toEqual(DEFAULT_BRUSH);
    expect(normalizeBrush({ size: 4, dither: undefined, uniformLine: true })).toEqual({
      ...DEFAULT_BRUSH,
      size: 4,
      uniformLine: true,
    });
    expect(Object.isFrozen(DEFAULT_BRUSH)).toBe(true);
  });

  it.each([
    ["size 33", { size: 33 }],
    ["size 0", { size: 0 }],
    ["size 1.5", { size: 1.5 }],
    ["tip oval", { tip: "oval" }],
    ["a mirror flag that is not a boolean", { mirrorX: 1 }],
    ["dither heavy", { dither: "heavy" }],
  ])("refuses %s with Invalid brush", (_name, options) => {
    expect(() => normalizeBrush(options as unknown as Partial<BrushOptions>)).toThrow("Invalid brush");
  });

  it("refuses a wrap that is not a boolean", () => {
    expect(() => normalizeBrush({ wrap: "yes" } as unknown as Partial<BrushOptions>)).toThrow("Invalid wrap mode");
  });
});

describe("paint checks", () => {
  it.each([
    [0, 8],
    [8, 1025],
    [2.5, 8],
  ])("refuses a %s x %s canvas", (w, h) => {
    expect(() => checkPaintDimensions(w, h)).toThrow("Invalid paint dimensions");
  });

  it.each([
    [{ x: 4097, y: 0 }],
    [{ x: 0, y: -4097 }],
    [{ x: 0.5, y: 0 }],
    [null],
  ])("refuses the paint point %j", (point) => {
    expect(() => checkPaintPoint(point as unknown as Point)).toThrow("Invalid paint point");
  });

  it("accepts points four canvas sides away", () => {
    expect(() => checkPaintPoint({ x: -4096, y: 4096 })).not.toThrow();
  });
});

describe("rasterizeStroke", () => {
  const at = (x: number, y: number) => [{ x, y }];

  it.each<[string, Partial<BrushOptions>, Point[], string[]]>([
    ["size 1 is one pixel", {}, at(5, 5), ["5,5"]],
    ["size 2 reaches right and down", { size: 2 }, at(5, 5), ["5,5", "6,5", "5,6", "6,6"]],
    ["a round size-2 tip is the full square", { size: 2, tip: "circle" }, at(5, 5), ["5,5", "6,5", "5,6", "6,6"]],
    ["a round size-3 tip is a plus", { size: 3, tip: "circle" }, at(5, 5), ["5,4", "4,5", "5,5", "6,5", "5,6"]],
    ["a stamp half off the canvas keeps the rest", { size: 3 }, at(0, 0), ["0,0", "1,0", "0,1", "1,1"]],
    ["mirror X on a 16-wide canvas", { mirrorX: true }, at(3, 2), ["3,2", "12,2"]],
    ["both mirrors paint four pixels", { mirrorX: true, mirrorY: true }, at(3, 2), ["3,2", "12,2", "3,13", "12,13"]],
    ["a pixel on the mirror axis is painted once", { mirrorX: true }, at(7, 0), ["7,0", "8,0"]],
    [
      "wrap carries a 3x3 stamp across the edges",
      { size: 3, wrap: true },
      at(0, 0),
      ["15,15", "0,15", "1,15", "15,0", "0,0", "1,0", "15,1", "0,1", "1,1"],
    ],
    ["overlapping stamps list each pixel once, first-painted order", { size: 2 }, [{ x: 1, y: 1 }, { x: 2, y: 1 }], ["1,1", "2,1", "1,2", "2,2", "3,1", "3,2"]],
  ])("%s", (_name, options, points, expected) => {
    expect(painted(rasterizeStroke(points, 16, 16, options), 16)).toEqual(expected);
  });

  it("a round size-3 brush with mirror X at (2,5) on 16x16 paints exactly 10 pixels", () => {
    const result = painted(rasterizeStroke(at(2, 5), 16, 16, { size: 3, tip: "circle", mirrorX: true }), 16);
    expect(sorted(result)).toEqual(
      sorted(["2,4", "1,5", "2,5", "3,5", "2,6", "13,4", "14,5", "13,5", "12,5", "13,6"]),
    );
  });

  it("'checker' keeps the 8 cells with x + y even of a 4x4 stamp", () => {
    const result = painted(rasterizeStroke(at(6, 6), 16, 16, { size: 4, dither: "checker" }), 16);
    expect(result).toHaveLength(8);
    for (const cell of result) {
      const [x, y] = cell.split(",").map(Number);
      expect((x + y) % 2).toBe(0);
    }
  });

  it("dithers mirror images with folded coordinates, so the pattern is symmetric", () => {
    // On a 16-wide canvas x = 2 mirrors to x = 13: unfolded, 'sparse' would skip the odd 13.
    const result = painted(rasterizeStroke(at(2, 0), 16, 4, { dither: "sparse", mirrorX: true }), 16);
    expect(result).toEqual(["2,0", "13,0"]);
  });

  it("keeps only pixels inside the selection mask", () => {
    const selection = { x: 4, y: 4, width: 2, height: 2, mask: Uint8Array.from([1, 0, 0, 1]) };
    const result = painted(rasterizeStroke(at(4, 4), 16, 16, { size: 3 }, selection), 16);
    expect(result).toEqual(["4,4", "5,5"]);
  });

  it("raises the checks' errors", () => {
    expect(() => rasterizeStroke(at(0, 0), 0, 16)).toThrow("Invalid paint dimensions");
    expect(() => rasterizeStroke([{ x: 0, y: 0 }, { x: 5000, y: 0 }], 16, 16)).toThrow("Invalid paint point");
  });

  it("gives equal answers on repeated and interleaved calls on differently sized canvases", () => {
    const big = rasterizeStroke(at(500, 500), 1024, 1024, { size: 32, tip: "circle" });
    const small = rasterizeStroke(at(1, 1), 4, 4, { size: 2 });
    expect(rasterizeStroke(at(500, 500), 1024, 1024, { size: 32, tip: "circle" })).toEqual(big);
    expect(rasterizeStroke(at(1, 1), 4, 4, { size: 2 })).toEqual(small);
    expect(small).toEqual(Int32Array.from([5, 6, 9, 10]));
  });
});

describe("lineStamp", () => {
  it("stamps the brush along Bresenham's line", () => {
    expect(painted(lineStamp({ x: 0, y: 0 }, { x: 3, y: 1 }, 8, 8), 8)).toEqual(["0,0", "1,0", "2,1", "3,1"]);
  });

  it("checks both end points", () => {
    expect(() => lineStamp({ x: 0, y: 0 }, { x: 0, y: Number.NaN }, 8, 8)).toThrow("Invalid paint point");
  });
});

/** The brush stamped point by point, cell by cell, straight from its definition. */
function referenceStroke(points: Point[], width: number, height: number, brush: BrushOptions, selection: Selection | null): number[] {
  const { size, tip, mirrorX, mirrorY, dither, wrap } = brush;
  const o = -Math.floor((size - 1) / 2);
  const c = (size - 1) / 2;
  const r = Math.max(0.5, (size - 0.5) / 2);
  const cells: Point[] = [];
  for (let p = 0; p < size; p++) {
    for (let q = 0; q < size; q++) {
      if (tip === "square" || (q - c) ** 2 + (p - c) ** 2 <= r * r) cells.push({ x: q + o, y: p + o });
    }
  }
  const result: number[] = [];
  const place = (x: number, y: number) => {
    if (wrap) {
      x = ((x % width) + width) % width;
      y = ((y % height) + height) % height;
    }
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    if (selection && !selectionContains(selection, x, y)) return;
    const fx = mirrorX ? Math.min(x, width - 1 - x) : x;
    const fy = mirrorY ? Math.min(y, height - 1 - y) : y;
    if (!ditherAllows(fx, fy, dither)) return;
    if (!result.includes(y * width + x)) result.push(y * width + x);
  };
  for (const point of points) {
    for (const cell of cells) {
      const x = point.x + cell.x;
      const y = point.y + cell.y;
      place(x, y);
      if (mirrorX) place(width - 1 - x, y);
      if (mirrorY) place(x, height - 1 - y);
      if (mirrorX && mirrorY) place(width - 1 - x, height - 1 - y);
    }
  }
  return result;
}

describe("rasterisation against the definition", () => {
  it("agrees on random paths, brushes, mirrors, wraps, dithers and selections", () => {
    let seed = 7;
    const random = (n: number) => {
      seed = (seed * 1103515245 + 12345) % 2147483648;
      return seed % n;
    };
    const dithers: DitherMode[] = ["off", "sparse", "checker", "dense", "twoColor"];
    for (let round = 0; round < 150; round++) {
      const width = 1 + random(24);
      const height = 1 + random(24);
      const brush: BrushOptions = {
        size: 1 + random(9),
        tip: random(2) ? "circle" : "square",
        mirrorX: random(2) === 1,
        mirrorY: random(2) === 1,
        dither: dithers[random(5)],
        wrap: random(3) === 0,
      };
      const selection =
        random(3) === 0
          ? { x: random(width), y: random(height), width: 1, height: 1, mask: undefined as Uint8Array | undefined }
          : null;
      if (selection) {
        selection.width = 1 + random(width - selection.x);
        selection.height = 1 + random(height - selection.y);
        selection.mask = Uint8Array.from({ length: selection.width * selection.height }, () => random(4) === 0 ? 0 : 1);
      }
      // A path of short steps (the line case) with the odd jump.
      const points: Point[] = [{ x: random(width + 8) - 4, y: random(height + 8) - 4 }];
      for (let i = 0; i < 12; i++) {
        const last = points[points.length - 1];
        const jump = random(6) === 0 ? 5 : 1;
        points.push({ x: last.x + (random(3) - 1) * jump, y: last.y + (random(3) - 1) * jump });
      }
      const expected = referenceStroke(points, width, height, brush, selection);
      expect(Array.from(rasterizeStroke(points, width, height, brush, selection)), `round ${round}`).toEqual(expected);
    }
  });
});
