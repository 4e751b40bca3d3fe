import { encode } from "fast-png";
import { describe, expect, it } from "vitest";
import { decodePngToRgba, encodeRgbaPng } from "./png-codec";

describe("page PNG codec", () => {
  it("round-trips RGBA exactly, colours of transparent pixels included", () => {
    const rgba = new Uint8Array([255, 0, 0, 0, 10, 20, 30, 1, 200, 100, 50, 128, 0, 0, 0, 255, 7, 8, 9, 0, 1, 2, 3, 254]);
    const png = encodeRgbaPng(3, 2, rgba);
    // Colour type 6, 8 bits, not interlaced.
    expect([png[24], png[25], png[28]]).toEqual([8, 6, 0]);
    expect(decodePngToRgba(png)).toEqual({ width: 3, height: 2, rgba });
  });

  it.each([
    ["greyscale 8", { data: new Uint8Array([0, 128, 255, 7]), depth: 8, channels: 1 }, [0, 0, 0, 255, 128, 128, 128, 255, 255, 255, 255, 255, 7, 7, 7, 255]],
    ["greyscale+alpha 8", { data: new Uint8Array([9, 0, 200, 255, 1, 2, 3, 4]), depth: 8, channels: 2 }, [9, 9, 9, 0, 200, 200, 200, 255, 1, 1, 1, 2, 3, 3, 3, 4]],
    ["greyscale 1", { data: new Uint8Array([0b10000000, 0b01000000]), depth: 1, channels: 1 }, [255, 255, 255, 255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 255]],
    ["rgb 16", { data: new Uint16Array([65535, 0, 257, 0, 0, 0, 128 * 257, 1, 2, 65535, 65535, 65535]), depth: 16, channels: 3 }, [255, 0, 1, 255, 0, 0, 0, 255, 128, 0, 0, 255, 255, 255, 255, 255]],
  ] as const)("decodes %s", (_what, image, expected) => {
    const png = encode({ width: 2, height: 2, data: image.data, depth: image.depth, channels: image.channels });
    expect(Array.from(decodePngToRgba(png).rgba)).toEqual(expected);
  });

  it("applies a palette with its transparency", () => {
    const png = encode({
      width: 2,
      height: 1,
      data: new Uint8Array([0b00010000]),
      depth: 4,
      channels: 1,
      palette: [[10, 20, 30, 0], [40, 50, 60, 255]],
    });
    expect(Array.from(decodePngToRgba(png).rgba)).toEqual([40, 50, 60, 255, 10, 20, 30, 0]);
  });
});
