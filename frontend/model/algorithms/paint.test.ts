import { describe, expect, it } from "vitest";
import { blendPixel } from "../blend";
import { randomPixel, seededRandom } from "../test-random";
import { applyPaint, brushPixel, resolveBrushColor, tonePixel, type PaintOperation } from "./paint";

const hex = (pixel: number) => `0x${pixel.toString(16).toUpperCase().padStart(8, "0")}`;

describe("brushPixel", () => {
  it.each([
    ["#FF0000", 50, 255, 0xff000080],
    ["#a9e675", 100, 255, 0xa9e675ff],
    ["#A9E675", 40, 255, 0xa9e67566],
    ["#000000", 0, 255, 0x00000000],
    ["#102030", 100, 0, 0x10203000],
  ])("%s at %i %% of alpha %i", (color, opacity, alpha, expected) => {
    expect(hex(brushPixel(color, opacity, alpha))).toBe(hex(expected));
  });

  it.each([
    ["a short colour", "#fff", 100, 255],
    ["a colour without #", "ff0000", 100, 255],
    ["a non-hex digit", "#ff00zz", 100, 255],
    ["opacity 101", "#ff0000", 101, 255],
    ["opacity 50.5", "#ff0000", 50.5, 255],
    ["alpha 256", "#ff0000", 100, 256],
  ])("refuses %s", (_name, color, opacity, alpha) => {
    expect(() => brushPixel(color, opacity, alpha)).toThrow("Invalid brush color or opacity");
  });
});

describe("resolveBrushColor", () => {
  it("composites an opaque colour over the pixels", () => {
    expect(resolveBrushColor("#ff0000", 255, 50)).toEqual({ color: 0xff000080, operation: "over" });
  });

  it("turns a transparent colour into an eraser as strong as the brush opacity", () => {
    const paint = resolveBrushColor("#12ab34", 0, 40);
    expect(paint).toEqual({ color: 0x00000066, operation: "erase" });
    expect(hex(applyPaint(0x204060ff, paint.color, paint.operation))).toBe(hex(0x20406099));
  });

  it("checks every argument first", () => {
    expect(() => resolveBrushColor("#12ab34", 0, 101)).toThrow("Invalid brush color or opacity");
    expect(() => resolveBrushColor("#12ab34", -1, 40)).toThrow("Invalid brush color or opacity");
  });
});

describe("applyPaint", () => {
  it.each<[string, number, number, PaintOperation, number]>([
    ["#FF0000 at 50 % over nothing keeps its colour and alpha", 0, 0xff000080, "over", 0xff000080],
    ["over with a transparent colour changes nothing", 0x11223344, 0xff000000, "over", 0x11223344],
    ["over an opaque pixel mixes", 0xffffffff, 0x000000ff, "over", 0x000000ff],
    ["replace writes the colour, even a transparent one", 0x11223344, 0xff000000, "replace", 0xff000000],
    ["erase with alpha 255 clears the pixel", 0x204060ff, 0x000000ff, "erase", 0],
    ["erase to alpha 0 clears the colour bits too", 0x20406001, 0x000000c0, "erase", 0],
    ["erase with alpha 0 changes nothing", 0x204060ff, 0x00000000, "erase", 0x204060ff],
    ["erase keeps the colour and scales the alpha", 0x204060ff, 0x0000007f, "erase", 0x20406080],
  ])("%s", (_name, pixel, color, operation, expected) => {
    expect(hex(applyPaint(pixel, color, operation))).toBe(hex(expected));
  });
});

describe("applyPaint over", () => {
  it("equals the blend of the colour over the pixel for random pixels", () => {
    const random = seededRandom(3);
    for (let i = 0; i < 20000; i++) {
      const pixel = randomPixel(random);
      const color = randomPixel(random);
      const expected = (color & 0xff) === 0 ? pixel : blendPixel(pixel, color);
      expect(applyPaint(pixel, color, "over")).toBe(expected);
    }
  });
});

describe("tonePixel", () => {
  it.each([
    ["lighten 50", 0x204060ff, "lighten", 50, 0x90a0b0ff],
    ["darken 50", 0x204060ff, "darken", 50, 0x102030ff],
    ["lighten 100 turns white, alpha kept", 0x12345680, "lighten", 100, 0xffffff80],
    ["darken 100 turns black, alpha kept", 0x12345680, "darken", 100, 0x00000080],
    ["a transparent pixel stays", 0x12345600, "lighten", 100, 0x12345600],
    // 45 x 0.7 is 31.5, which a floating-point product puts just below the half.
    ["darken 30 of 45 rounds the exact half up", 0x2d2d2dff, "darken", 30, 0x202020ff],
  ] as const)("%s", (_name, pixel, mode, strength, expected) => {
    expect(hex(tonePixel(pixel, mode, strength))).toBe(hex(expected));
  });

  it("rounds halves up exactly for every channel value and strength", () => {
    for (let strength = 1; strength <= 100; strength++) {
      for (let c = 0; c < 256; c++) {
        const pixel = ((c << 24) | (c << 16) | (c << 8) | 255) >>> 0;
        const light = tonePixel(pixel, "lighten", strength) >>> 24;
        const dark = tonePixel(pixel, "darken", strength) >>> 24;
        // r = round-half-up(v) exactly when r - 1/2 <= v < r + 1/2; here in hundredths.
        const lightValue = 100 * c + (255 - c) * strength;
        const darkValue = c * (100 - strength);
        expect(100 * light - 50 <= lightValue && lightValue < 100 * light + 50, `lighten ${c} by ${strength}`).toBe(true);
        expect(100 * dark - 50 <= darkValue && darkValue < 100 * dark + 50, `darken ${c} by ${strength}`).toBe(true);
      }
    }
  });

  it.each([
    ["another mode", "soften", 50],
    ["strength 0", "lighten", 0],
    ["strength 101", "darken", 101],
    ["strength 2.5", "darken", 2.5],
  ])("refuses %s", (_name, mode, strength) => {
    expect(() => tonePixel(0x204060ff, mode as "lighten", strength)).toThrow("Invalid tone");
  });
});
