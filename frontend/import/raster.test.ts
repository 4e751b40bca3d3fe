import { describe, expect, it } from "vitest";
import { assertRaster, checkPngHeader, cropRaster, rasterFromRgba, type Raster } from "./raster";

function header(width: number, height: number, length = 24): Uint8Array {
  const bytes = new Uint8Array(length);
  bytes.set([137, 80, 78, 71, 13, 10, 26, 10, 0, 0, 0, 13, 73, 72, 68, 82]);
  const view = new DataView(bytes.buffer);
  if (length >= 24) {
    view.setUint32(16, width);
    view.setUint32(20, height);
  }
  return bytes;
}

describe("rasterFromRgba", () => {
  it("packs R, G, B, A into one pixel and trims the name", () => {
    const raster = rasterFromRgba("Sheet.PNG", 2, 1, [1, 2, 3, 4, 255, 254, 253, 0]);
    expect(raster.name).toBe("Sheet");
    expect(Array.from(raster.pixels)).toEqual([0x01020304, 0xfffefd00]);
    expect(rasterFromRgba("a.png.png", 1, 1, [0, 0, 0, 0]).name).toBe("a.png");
    expect(rasterFromRgba("x".repeat(300), 1, 1, [0, 0, 0, 0]).name).toHaveLength(256);
  });

  it.each([
    ["one byte short", 1, 1, 3],
    ["one byte long", 1, 1, 5],
    ["zero width", 0, 1, 0],
    ["side above 8192", 8193, 1, 8193 * 4],
    ["over the pixel budget", 4096, 1025, 4096 * 1025 * 4],
    ["fractional", 1.5, 2, 12],
  ])("refuses %s", (_what, width, height, length) => {
    expect(() => rasterFromRgba("a", width, height, new Uint8Array(length))).toThrow("Invalid RGBA image");
  });
});

describe("checkPngHeader", () => {
  it("reads the declared size", () => {
    expect(checkPngHeader(header(8192, 512))).toEqual({ width: 8192, height: 512 });
  });
  it.each([
    ["23 bytes", header(1, 1, 23), "Invalid PNG header"],
    ["another signature", (() => { const b = header(1, 1); b[0] = 0; return b; })(), "Invalid PNG header"],
    ["another first chunk", (() => { const b = header(1, 1); b[12] = 0x69; return b; })(), "Invalid PNG header"],
    ["width 8193", header(8193, 1), "PNG dimensions exceed limits"],
    ["height 0", header(1, 0), "PNG dimensions exceed limits"],
    ["too many pixels", header(4097, 1024), "PNG dimensions exceed limits"],
  ])("refuses %s", (_what, bytes, text) => {
    expect(() => checkPngHeader(bytes)).toThrow(text);
  });
});

describe("cropRaster", () => {
  const image: Raster = { name: "s", width: 3, height: 2, pixels: Uint32Array.from([1, 2, 3, 4, 5, 6]) };

  it("copies the pixels under the cell under the raster's name", () => {
    const crop = cropRaster(image, { x: 1, y: 0, width: 2, height: 2 });
    expect(crop).toEqual({ name: "s", width: 2, height: 2, pixels: Uint32Array.from([2, 3, 5, 6]) });
    crop.pixels[0] = 9;
    expect(image.pixels[1]).toBe(2);
  });

  it.each([
    ["past the right edge", { x: 2, y: 0, width: 2, height: 1 }],
    ["negative", { x: -1, y: 0, width: 1, height: 1 }],
    ["empty", { x: 0, y: 0, width: 0, height: 1 }],
    ["fractional", { x: 0, y: 0, width: 1.5, height: 1 }],
  ])("refuses a cell %s", (_what, cell) => {
    expect(() => cropRaster(image, cell)).toThrow("importGridError");
  });

  it("refuses a raster whose pixels do not match its size", () => {
    expect(() => assertRaster({ ...image, pixels: new Uint32Array(5) })).toThrow("Invalid raster dimensions");
    expect(() => assertRaster({ ...image, width: 8193, height: 1, pixels: new Uint32Array(8193) })).toThrow("Invalid raster dimensions");
  });
});
