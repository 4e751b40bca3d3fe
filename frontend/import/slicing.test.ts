import { describe, expect, it } from "vitest";
import type { Raster } from "./raster";
import { framesFromCells, sliceGridByCount, sliceGridBySize, type SliceOptions } from "./slicing";

/** A raster whose pixel at (x, y) is y * 1000 + x + 1, so every copied pixel tells where it came from. */
function sheet(width: number, height: number, name = "sheet"): Raster {
  const pixels = new Uint32Array(width * height);
  for (let y = 0; y < height; y++) for (let x = 0; x < width; x++) pixels[y * width + x] = y * 1000 + x + 1;
  return { name, width, height, pixels };
}

describe("sliceGridBySize", () => {
  it.each<[string, number, number, number, number, SliceOptions, { columns: number; rows: number; second: [number, number] }]>([
    ["row order", 64, 32, 16, 16, {}, { columns: 4, rows: 2, second: [16, 0] }],
    ["column order", 64, 32, 16, 16, { order: "column" }, { columns: 4, rows: 2, second: [0, 16] }],
    ["remainder ignored", 70, 16, 16, 16, { ignoreRemainder: true }, { columns: 4, rows: 1, second: [16, 0] }],
    ["margins count twice", 20, 16, 16, 16, { marginX: 2 }, { columns: 1, rows: 1, second: [2, 0] }],
    ["spacing between cells only", 34, 16, 16, 16, { spacingX: 2 }, { columns: 2, rows: 1, second: [18, 0] }],
    ["margin and spacing", 40, 20, 10, 8, { marginX: 3, marginY: 2, spacingX: 2 }, { columns: 3, rows: 2, second: [15, 2] }],
  ])("%s", (_what, width, height, w, h, options, expected) => {
    const grid = sliceGridBySize(sheet(width, height), w, h, options);
    expect([grid.columns, grid.rows, grid.width, grid.height]).toEqual([expected.columns, expected.rows, w, h]);
    expect(grid.cells).toHaveLength(expected.columns * expected.rows);
    const second = grid.cells[Math.min(1, grid.cells.length - 1)];
    expect([second.x, second.y]).toEqual(expected.second);
  });

  it("places every cell of a column-ordered grid top to bottom, then left to right", () => {
    const grid = sliceGridBySize(sheet(48, 32), 16, 16, { order: "column" });
    expect(grid.cells.map((cell) => [cell.x, cell.y])).toEqual([[0, 0], [0, 16], [16, 0], [16, 16], [32, 0], [32, 16]]);
  });

  it.each<[string, number, number, number, number, SliceOptions]>([
    ["a remainder without ignoring it", 70, 16, 16, 16, {}],
    ["129 cells", 129, 1, 1, 1, {}],
    ["a cell wider than 1024", 2048, 16, 1025, 16, { ignoreRemainder: true }],
    ["a cell larger than the sheet", 16, 16, 32, 16, { ignoreRemainder: true }],
    ["a fractional cell size", 16, 16, 7.5, 16, {}],
    ["a negative margin", 16, 16, 16, 16, { marginX: -1 }],
    ["a fractional spacing", 16, 16, 16, 16, { spacingY: 0.5 }],
    ["an unknown order", 16, 16, 16, 16, { order: "diagonal" as "row" }],
  ])("refuses %s", (_what, width, height, w, h, options) => {
    expect(() => sliceGridBySize(sheet(width, height), w, h, options)).toThrow("importGridError");
  });

  it("refuses a raster outside its limits before looking at the grid", () => {
    const broken = { ...sheet(4, 4), width: 5 };
    expect(() => sliceGridBySize(broken, 1, 1)).toThrow("Invalid raster dimensions");
  });
});

describe("sliceGridByCount", () => {
  it.each<[string, number, number, number, number, SliceOptions, [number, number]]>([
    ["even division", 64, 32, 4, 2, {}, [16, 16]],
    ["remainder ignored", 10, 3, 3, 1, { ignoreRemainder: true }, [3, 3]],
    ["margins and spacing", 40, 20, 3, 2, { marginX: 2, spacingX: 3, spacingY: 2 }, [10, 9]],
  ])("%s", (_what, width, height, columns, rows, options, size) => {
    const grid = sliceGridByCount(sheet(width, height), columns, rows, options);
    expect([grid.width, grid.height]).toEqual(size);
    expect(grid.cells).toHaveLength(columns * rows);
  });

  it.each<[string, number, number, number, number, SliceOptions]>([
    ["3 columns over 10 pixels", 10, 3, 3, 1, {}],
    ["129 columns", 200, 1, 129, 1, {}],
    ["0 rows", 10, 10, 1, 0, {}],
    ["12 x 11 cells (132 frames)", 120, 110, 12, 11, {}],
    ["cells wider than 1024", 2050, 1, 2, 1, {}],
    ["margins leaving nothing", 10, 10, 1, 1, { marginX: 5 }],
  ])("refuses %s", (_what, width, height, columns, rows, options) => {
    expect(() => sliceGridByCount(sheet(width, height), columns, rows, options)).toThrow("importGridError");
  });
});

describe("framesFromCells", () => {
  it("builds one frame per cell at the largest size plus padding, aligned", () => {
    const image = sheet(40, 30);
    const cells = [
      { x: 0, y: 0, width: 10, height: 20 },
      { x: 20, y: 5, width: 16, height: 8 },
    ];
    const project = framesFromCells(image, cells, 120, { padding: 1, alignment: "bottom-center" });
    expect([project.width, project.height, project.frames.length, project.layers.length]).toEqual([18, 22, 2, 1]);
    expect(project.frames.map((frame) => frame.durationMs)).toEqual([120, 120]);
    expect(project.name).toBe("sheet");
    // The 16x8 cell lands at x 1, y 13 (22 - 1 padding - 8).
    const cel = project.frames[1].cels[0];
    expect(cel[13 * 18 + 1]).toBe(image.pixels[5 * 40 + 20]);
    expect(cel[(13 + 7) * 18 + 1 + 15]).toBe(image.pixels[(5 + 7) * 40 + 20 + 15]);
    expect(cel[12 * 18 + 1]).toBe(0);
    expect(new Set(project.frames.map((frame) => frame.id)).size).toBe(2);
  });

  it.each([
    ["top-left", 2, 2],
    ["center", 5, 7],
    ["bottom-center", 5, 12],
  ] as const)("puts a small cell at %s", (alignment, x, y) => {
    const image = sheet(20, 20);
    const cells = [
      { x: 0, y: 0, width: 10, height: 12 },
      { x: 12, y: 12, width: 4, height: 2 },
    ];
    const project = framesFromCells(image, cells, 100, { padding: 2, alignment });
    const cel = project.frames[1].cels[0];
    expect(cel[y * project.width + x]).toBe(image.pixels[12 * 20 + 12]);
  });

  it("writes pixels the background test picks as transparent", () => {
    const image = sheet(2, 1);
    const project = framesFromCells(image, [{ x: 0, y: 0, width: 2, height: 1 }], 100, { removeBackground: (pixel) => pixel === 1 });
    expect(Array.from(project.frames[0].cels[0])).toEqual([0, 2]);
  });

  it("cuts the project name to 256 characters and copies, never aliases, the pixels", () => {
    const image = sheet(2, 2, "n".repeat(300));
    const project = framesFromCells(image, [{ x: 0, y: 0, width: 2, height: 2 }]);
    expect(project.name).toHaveLength(256);
    project.frames[0].cels[0][0] = 99;
    expect(image.pixels[0]).toBe(1);
  });

  it.each<[string, () => unknown]>([
    ["no cells", () => framesFromCells(sheet(4, 4), [])],
    ["129 cells", () => framesFromCells(sheet(4, 4), Array.from({ length: 129 }, () => ({ x: 0, y: 0, width: 1, height: 1 })))],
    ["a cell outside the sheet", () => framesFromCells(sheet(4, 4), [{ x: 3, y: 0, width: 2, height: 1 }])],
    ["a fractional cell", () => framesFromCells(sheet(4, 4), [{ x: 0.5, y: 0, width: 1, height: 1 }])],
    ["a duration of 9 ms", () => framesFromCells(sheet(4, 4), [{ x: 0, y: 0, width: 1, height: 1 }], 9)],
    ["padding 33", () => framesFromCells(sheet(4, 4), [{ x: 0, y: 0, width: 1, height: 1 }], 100, { padding: 33 })],
    ["frames over 1024", () => framesFromCells(sheet(1024, 1), [{ x: 0, y: 0, width: 1024, height: 1 }], 100, { padding: 1 })],
    ["an unknown alignment", () => framesFromCells(sheet(4, 4), [{ x: 0, y: 0, width: 1, height: 1 }], 100, { alignment: "middle" as "center" })],
  ])("refuses %s", (_what, build) => {
    expect(build).toThrow("importGridError");
  });
});
