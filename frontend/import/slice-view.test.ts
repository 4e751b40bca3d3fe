import { describe, expect, it } from "vitest";
import { cellContains, dragCell, fitRect, handleAt, zoomAbout } from "./slice-view";

const cell = { x: 10, y: 10, width: 8, height: 6 };

describe("dragCell", () => {
  // At zoom 4 a drag of 40 screen pixels is 10 image pixels, for the body and for every handle.
  it.each([
    ["move", 40, -20, { x: 20, y: 5, width: 8, height: 6 }],
    ["e", 40, 0, { x: 10, y: 10, width: 18, height: 6 }],
    ["w", -20, 0, { x: 5, y: 10, width: 13, height: 6 }],
    ["s", 0, 8, { x: 10, y: 10, width: 8, height: 8 }],
    ["n", 0, -40, { x: 10, y: 0, width: 8, height: 16 }],
    ["se", 4, 4, { x: 10, y: 10, width: 9, height: 7 }],
    ["nw", 4, 4, { x: 11, y: 11, width: 7, height: 5 }],
  ] as const)("%s follows the pointer at zoom 4", (handle, dx, dy, expected) => {
    expect(dragCell(cell, handle, dx, dy, 4, 100, 100)).toEqual(expected);
  });

  it("uses the same scale for moving and resizing at a fractional zoom", () => {
    const moved = dragCell(cell, "move", 25, 0, 0.5, 100, 100);
    const resized = dragCell(cell, "e", 25, 0, 0.5, 100, 100);
    expect(moved.x - cell.x).toBe(50);
    expect(resized.width - cell.width).toBe(50);
  });

  it.each([
    ["move", 1000, 1000, { x: 92, y: 94, width: 8, height: 6 }],
    ["move", -1000, -1000, { x: 0, y: 0, width: 8, height: 6 }],
    ["e", 1000, 0, { x: 10, y: 10, width: 90, height: 6 }],
    ["e", -1000, 0, { x: 10, y: 10, width: 1, height: 6 }],
    ["w", 1000, 0, { x: 17, y: 10, width: 1, height: 6 }],
    ["n", 0, -1000, { x: 10, y: 0, width: 8, height: 16 }],
  ] as const)("keeps %s inside the image and at least a pixel wide (%s, %s)", (handle, dx, dy, expected) => {
    expect(dragCell(cell, handle, dx, dy, 1, 100, 100)).toEqual(expected);
  });
});

describe("view", () => {
  it("fits a rectangle centred with 48 pixels to spare", () => {
    expect(fitRect(248, 148, { x: 0, y: 0, width: 100, height: 50 })).toEqual({ zoom: 2, x: 24, y: 24 });
    expect(fitRect(1000, 100, { x: 0, y: 0, width: 8192, height: 512 }).zoom).toBeCloseTo(52 / 512);
    expect(fitRect(100, 100, { x: 0, y: 0, width: 8192, height: 512 }).zoom).toBe(0.02);
    expect(fitRect(10000, 10000, { x: 0, y: 0, width: 1, height: 1 }).zoom).toBe(32);
  });

  it("zooms about a point that stays where it was", () => {
    const view = zoomAbout({ x: 10, y: 20, zoom: 2 }, 2, 110, 20);
    expect(view).toEqual({ x: -90, y: 20, zoom: 4 });
    expect(zoomAbout({ x: 0, y: 0, zoom: 0.03 }, 0.5, 0, 0).zoom).toBe(0.02);
  });

  it("finds handles and cells under the pointer", () => {
    const view = { x: 0, y: 0, zoom: 2 };
    expect(handleAt(cell, view, 20, 20)).toBe("nw");
    expect(handleAt(cell, view, 36 + 3, 26)).toBe("e");
    expect(handleAt(cell, view, 28, 26)).toBeNull();
    expect(cellContains(cell, view, 28, 26)).toBe(true);
    expect(cellContains(cell, view, 36, 26)).toBe(false);
  });
});
