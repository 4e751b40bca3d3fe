import { describe, expect, it } from "vitest";
import { EXACT_COLOR_LIMIT, medianCutPalette } from "./median-cut";

/** 0xRRGGBB with an alpha, as a pixel. */
function px(rgb: number, alpha = 255): number {
  return ((rgb << 8) | alpha) >>> 0;
}

describe("medianCutPalette", () => {
  it("keeps exactly the colours of an image that has no more than the limit, in the order first seen", () => {
    const pixels = Uint32Array.from([px(0x00ff00), px(0xff0000), px(0x00ff00), px(0x0000ff, 7), px(0x123456, 0)]);
    expect(medianCutPalette(pixels, 16)).toEqual([0x00ff00, 0xff0000, 0x0000ff]);
    expect(medianCutPalette(pixels, 3)).toEqual([0x00ff00, 0xff0000, 0x0000ff]);
  });

  it("gives no colours for an image without visible pixels", () => {
    expect(medianCutPalette(Uint32Array.from([px(0xffffff, 0), px(0x101010, 0)]), 16)).toEqual([]);
    expect(medianCutPalette(new Uint32Array(0), 16)).toEqual([]);
  });

  it("splits at the weighted median of the widest channel", () => {
    // Red spans 0..200, green and blue nothing: two boxes, {0, 50} and {200}.
    const pixels = Uint32Array.from([px(0x000000), px(0x320000), px(0xc80000)]);
    expect(medianCutPalette(pixels, 2)).toEqual([0x190000, 0xc80000]);
  });

  it("weighs colours by alpha: a faint colour moves a mean less", () => {
    // One box of both: (255 x 255 + 0 x 85) / 340 = 191.25, where counting
    // pixels alone would give 127.5.
    expect(medianCutPalette(Uint32Array.from([px(0xff0000, 255), px(0x000000, 85)]), 1)).toEqual([0xbf0000]);
  });

  it("reduces a photo of more than 4,096 colours through buckets and never passes the limit", () => {
    const pixels = new Uint32Array(128 * 128);
    for (let i = 0; i < pixels.length; i++) pixels[i] = px(((i * 2654435761) >>> 8) & 0xffffff);
    expect(new Set(Array.from(pixels, (p) => p >>> 8)).size).toBeGreaterThan(EXACT_COLOR_LIMIT);
    for (const limit of [2, 16, 256]) {
      const palette = medianCutPalette(pixels, limit);
      expect(palette.length).toBeLessThanOrEqual(limit);
      expect(palette.length).toBeGreaterThan(limit / 2);
      expect(new Set(palette).size).toBe(palette.length);
    }
  });

  it("treats exactly 4,096 colours as exact and 4,097 as bucketed", () => {
    // 4,096 colours that all fall into one bucket of a 15-bit grid (low bits only).
    const exact = new Uint32Array(EXACT_COLOR_LIMIT);
    for (let i = 0; i < exact.length; i++) exact[i] = px(((i >> 6) << 16) | ((i >> 3 & 7) << 8) | (i & 7) | 0x400000);
    // Counted exactly, they give the cut plenty of distinct points.
    expect(medianCutPalette(exact, 256).length).toBeGreaterThan(128);
    // One more colour and they are bucketed: eight buckets and white's make nine points.
    const plusOne = Uint32Array.from([...exact, px(0xffffff)]);
    expect(medianCutPalette(plusOne, 256).length).toBeLessThanOrEqual(9);
  });
});
