import { describe, expect, it } from "vitest";
import { lassoSelection, MAX_LASSO_POINTS } from "./lasso";
import { randomInt, seededRandom } from "../test-random";
import { traceLine } from "./line";
import { selectionRows } from "./test-fixtures";

const pts = (...coords: number[]) => Array.from({ length: coords.length / 2 }, (_, i) => ({ x: coords[2 * i], y: coords[2 * i + 1] }));

describe("lassoSelection", () => {
  const cases = [
    {
      name: "a triangle selects its interior and its outline",
      points: pts(0, 0, 4, 0, 0, 4), w: 6, h: 5,
      out: ["#####.", "####..", "###...", "##....", "#....."],
    },
    {
      name: "a single point selects that pixel",
      points: pts(2, 1), w: 4, h: 3,
      out: ["....", "..#.", "...."],
    },
    {
      name: "two points select the line between them",
      points: pts(0, 0, 3, 1), w: 4, h: 2,
      out: ["##..", "..##"],
    },
    {
      name: "a concave outline leaves its notch open",
      points: pts(0, 0, 6, 0, 6, 4, 4, 4, 3, 1, 2, 4, 0, 4), w: 7, h: 5,
      out: ["#######", "#######", "#######", "###.###", "###.###"],
    },
  ];
  it.each(cases)("$name", ({ points, w, h, out }) => {
    expect(selectionRows(lassoSelection(points, w, h), w, h)).toEqual(out);
  });

  it("fills a long diagonal triangle exactly up to its edge", () => {
    // Row r of the edge (0,0)-(49,49) crosses at exactly r; dividing before
    // multiplying would give 0.999... for r = 1 and similar misses further on.
    const selection = lassoSelection(pts(0, 0, 49, 49, 0, 49), 50, 50);
    const rows = selectionRows(selection, 50, 50);
    expect(rows).toEqual(Array.from({ length: 50 }, (_, y) => "#".repeat(y + 1) + ".".repeat(49 - y)));
  });

  it("answers null for no points", () => {
    expect(lassoSelection([], 4, 4)).toBeNull();
  });

  it("accepts the largest outline", () => {
    const points = Array.from({ length: MAX_LASSO_POINTS }, (_, i) => ({ x: i % 2 === 0 ? 0 : 31, y: (i >> 1) % 32 }));
    expect(lassoSelection(points, 32, 32)).toEqual({ x: 0, y: 0, width: 32, height: 32 });
  });

  it.each([
    ["65,537 points", Array.from({ length: MAX_LASSO_POINTS + 1 }, () => ({ x: 0, y: 0 })), 4, 4],
    ["a point outside the canvas", pts(0, 0, 4, 0), 4, 4],
    ["a fractional point", pts(0, 0.5), 4, 4],
    ["a zero-width canvas", pts(0, 0), 0, 4],
    ["a canvas wider than 1024", pts(0, 0), 1025, 4],
  ])('refuses %s with "Invalid lasso"', (_name, points, w, h) => {
    expect(() => lassoSelection(points, w, h)).toThrow(new Error("Invalid lasso"));
  });
});

describe("lassoSelection against a crossing-number test", () => {
  // A pixel is inside when an odd number of edge crossings of its row lie left
  // of it (each edge spanning the rows from its smaller y up to, not
  // including, its larger y), or when an edge's line passes through it.
  function oracle(points: Array<{ x: number; y: number }>, w: number, h: number): string[] {
    const set = new Set<number>();
    points.forEach((p, i) => {
      const q = points[(i + 1) % points.length];
      traceLine(p.x, p.y, q.x, q.y, (x, y) => set.add(y * w + x));
    });
    for (let y = 0; y < h; y++) {
      for (let x = 0; x < w; x++) {
        let left = 0;
        points.forEach((p, i) => {
          const q = points[(i + 1) % points.length];
          if (p.y === q.y || y < Math.min(p.y, q.y) || y >= Math.max(p.y, q.y)) return;
          if (p.x + ((y - p.y) * (q.x - p.x)) / (q.y - p.y) < x) left++;
        });
        if (left % 2 === 1) set.add(y * w + x);
      }
    }
    return Array.from({ length: h }, (_, y) => Array.from({ length: w }, (_, x) => (set.has(y * w + x) ? "#" : ".")).join(""));
  }

  it("selects the same pixels for 300 random outlines", () => {
    const random = seededRandom(11);
    for (let round = 0; round < 300; round++) {
      const w = 1 + randomInt(random, 12);
      const h = 1 + randomInt(random, 12);
      const points = Array.from({ length: 1 + randomInt(random, 8) }, () => ({ x: randomInt(random, w), y: randomInt(random, h) }));
      expect(selectionRows(lassoSelection(points, w, h), w, h)).toEqual(oracle(points, w, h));
    }
  });
});
