import { describe, expect, it } from "vitest";
import { testProject } from "../model/engine-fixtures";
import type { Raster } from "../import/raster";
import { clipboardLayerPlacement, extractClipboardImage, placeClipboardImage } from "./clipboard-image";

const RED = 0xff0000ff;
const BLUE = 0x0000ffff;

describe("extractClipboardImage", () => {
  it("copies the visible composite: hidden layers and layers at opacity 0 leave nothing", () => {
    const project = testProject(1, 3, 4, 4);
    const [bottom, hidden, clear] = project.frames[0].cels;
    bottom.fill(RED);
    hidden.fill(BLUE);
    clear.fill(BLUE);
    project.layers[1].visible = false;
    project.layers[2].opacity = 0;
    const image = extractClipboardImage(project, 0, null);
    expect([image.name, image.width, image.height]).toEqual(["Test", 4, 4]);
    expect([...image.pixels].every((pixel) => pixel === RED)).toBe(true);
  });

  it("gives a lasso selection's bounding box, transparent outside the lasso", () => {
    const project = testProject(1, 1, 4, 4);
    project.frames[0].cels[0].fill(RED);
    const image = extractClipboardImage(project, 0, { x: 1, y: 1, width: 3, height: 2, mask: new Uint8Array([1, 1, 0, 0, 1, 1]) });
    expect([image.width, image.height]).toEqual([3, 2]);
    expect([...image.pixels]).toEqual([RED, RED, 0, 0, RED, RED]);
  });

  it("refuses regions that are not whole boxes inside the canvas", () => {
    const project = testProject(1, 1, 4, 4);
    for (const region of [
      { x: -1, y: 0, width: 1, height: 1 },
      { x: 0, y: 0, width: 0, height: 1 },
      { x: 0.5, y: 0, width: 1, height: 1 },
      { x: 2, y: 0, width: 3, height: 1 },
      { x: 0, y: 3, width: 1, height: 2 },
    ]) {
      expect(() => extractClipboardImage(project, 0, region), JSON.stringify(region)).toThrow("Invalid clipboard region");
    }
  });
});

describe("placing a pasted image", () => {
  const image = (width: number, height: number): Raster => ({ name: "Clipboard image", width, height, pixels: new Uint32Array(width * height).fill(RED) });

  it("stays inside the canvas, moving left or up only as far as needed", () => {
    const canvas = { width: 32, height: 32 };
    expect(clipboardLayerPlacement(canvas, { x: 24, y: 24, width: 4, height: 4 }, image(16, 16))).toEqual({ x: 16, y: 16 });
    expect(clipboardLayerPlacement(canvas, { x: 30, y: 2, width: 1, height: 1 }, image(8, 8))).toEqual({ x: 24, y: 2 });
    expect(clipboardLayerPlacement(canvas, null, image(8, 8))).toEqual({ x: 0, y: 0 });
  });

  it("copies the image into a transparent canvas-sized raster at its place", () => {
    const placed = placeClipboardImage(image(2, 1), 4, 3, 1, 2);
    expect([placed.name, placed.width, placed.height]).toEqual(["Clipboard image", 4, 3]);
    expect([...placed.pixels]).toEqual([0, 0, 0, 0, 0, 0, 0, 0, 0, RED, RED, 0]);
  });

  it("refuses an image that would not fit and sizes outside 1..1024", () => {
    expect(() => placeClipboardImage(image(10, 10), 32, 32, 25, 0)).toThrow("Invalid clipboard placement");
    expect(() => placeClipboardImage(image(1, 1), 0, 1, 0, 0)).toThrow("Invalid clipboard placement");
    expect(() => placeClipboardImage(image(1, 1), 1025, 1, 0, 0)).toThrow("Invalid clipboard placement");
    expect(() => placeClipboardImage(image(1, 1), 4, 4, -1, 0)).toThrow("Invalid clipboard placement");
    expect(() => placeClipboardImage({ ...image(2, 2), pixels: new Uint32Array(3) }, 4, 4, 0, 0)).toThrow("Invalid raster dimensions");
  });
});
