import { describe, expect, it } from "vitest";
import { checkPngHeader, rasterFromRgba, rasterFromRgbaJson } from "./raster";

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

describe("rasterFromRgbaJson", () => {
  const bytes = (text: string) => new TextEncoder().encode(text);
  const image = (text: string) => rasterFromRgbaJson("a.png", bytes(text));

  it("reads the host's compact record and any other spelling of it alike", () => {
    const expected = { name: "a", width: 2, height: 1, pixels: Uint32Array.from([0x00ff0a80, 0xfffffffe]) };
    for (const text of [
      '{"width":2,"height":1,"rgba":[0,255,10,128,255,255,255,254]}',
      '{ "width": 2, "height": 1, "rgba": [0, 255, 10, 128, 255, 255, 255, 254] }',
      '{"height":1,"width":2,"rgba":[0,255,10,128,255,255,255,254]}',
    ]) {
      expect(image(text)).toEqual(expected);
    }
  });

  it("refuses records that do not fill the image, however they are spelled", () => {
    for (const text of [
      '{"width":2,"height":1,"rgba":[0,255,10,128,255,255,255]}',
      '{"width":2,"height":1,"rgba":[0,255,10,128,255,255,255,254,1]}',
      '{"width":0,"height":1,"rgba":[]}',
      '{"width":8193,"height":1,"rgba":[]}',
      '{"width":1,"height":1}',
    ]) {
      expect(() => image(text), text).toThrow("Invalid RGBA image");
    }
    expect(() => image('{"width":1,"height":1,"rgba":[1,2,3,04]}')).toThrow(SyntaxError);
    expect(() => image('{"width":1,"height":1,"rgba":[1,2,3,4]')).toThrow(SyntaxError);
  });

  it("reads a 1024 x 1024 record exactly", () => {
    const rgba = Array.from({ length: 1024 * 1024 * 4 }, (_, i) => (i * 7) % 256);
    const parsed = image(JSON.stringify({ width: 1024, height: 1024, rgba }));
    expect(parsed.pixels).toEqual(rasterFromRgba("a", 1024, 1024, rgba).pixels);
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
