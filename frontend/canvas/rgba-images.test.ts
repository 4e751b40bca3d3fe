import { describe, expect, it } from "vitest";
import { RgbaImages } from "./surface";

function images() {
  const created: ImageData[] = [];
  const rgba = new RgbaImages((width, height) => {
    const image = { width, height, data: new Uint8ClampedArray(width * height * 4), colorSpace: "srgb" } as ImageData;
    created.push(image);
    return image;
  });
  return { rgba, created };
}

describe("RGBA images of unchanging pixels", () => {
  it("converts a first showing into the shared buffer, and keeps an image of its own from the second on", () => {
    const { rgba, created } = images();
    const a = Uint32Array.of(0x11223344, 0x55667788);
    const b = Uint32Array.of(0x99aabbcc, 0xddeeff00);
    const first = rgba.of(a, 2, 1);
    expect([...first.data]).toEqual([0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88]);
    expect(rgba.of(b, 2, 1)).toBe(first);
    expect([...first.data]).toEqual([0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff, 0x00]);
    const own = rgba.of(a, 2, 1);
    expect(own).not.toBe(first);
    expect(rgba.of(a, 2, 1)).toBe(own);
    expect([...own.data]).toEqual([0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88]);
    expect(created).toHaveLength(2);
  });

  it("makes a new shared buffer for another size", () => {
    const { rgba } = images();
    const wide = rgba.of(new Uint32Array(2), 2, 1);
    const tall = rgba.of(new Uint32Array(2), 1, 2);
    expect([tall.width, tall.height]).toEqual([1, 2]);
    expect(tall).not.toBe(wide);
  });
});
