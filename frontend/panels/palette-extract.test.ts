import { describe, expect, it } from "vitest";
import { extractPalette } from "./palette-extract";

const rgba = (rgb: number, alpha = 0xff) => ((rgb << 8) | alpha) >>> 0;
const hex = (rgb: number) => "#" + rgb.toString(16).padStart(6, "0");

/** `n` distinct colours, once each, `spread` apart. */
function distinct(n: number, spread = 1): Uint32Array {
  const pixels: number[] = [];
  for (let i = 0; i < n; i++) pixels.push(rgba(i * spread));
  return Uint32Array.from(pixels);
}

describe("extractPalette", () => {
  it("counts exactly up to 4,096 distinct colours", () => {
    const result = extractPalette(distinct(4096, 4096), 256);
    expect(result.quantized).toBe(false);
    expect(result.truncated).toBe(true);
    // All counts equal: ascending RGB.
    expect(result.colors.slice(0, 3)).toEqual([hex(0), hex(4096), hex(2 * 4096)]);
  });

  it("merges similar colours into buckets from 4,097 distinct colours on, averaging halves upwards", () => {
    // Channels in steps of 8: every colour has a bucket of its own, so its average is itself.
    const grid = (i: number) => ((((i >> 10) & 31) * 8) << 16) | ((((i >> 5) & 31) * 8) << 8) | ((i & 31) * 8);
    const wide = Array.from({ length: 4097 }, (_, i) => rgba(grid(i + 1)));
    const result = extractPalette(Uint32Array.from(wide), 8);
    expect(result).toEqual({ colors: [1, 2, 3, 4, 5, 6, 7, 8].map((i) => hex(grid(i))), quantized: true, truncated: true });

    // 1 and 2 share bucket 0: their blue averages 1.5, rounded up to 2, and the bucket counts two.
    const halves = extractPalette(Uint32Array.from([...wide, rgba(1), rgba(2)]), 2);
    expect(halves.colors).toEqual([hex(2), hex(grid(1))]);
  });

  it("stays exact at 4,096 distinct colours and only then switches", () => {
    const grid = Array.from({ length: 4096 }, (_, i) => rgba(i));
    expect(extractPalette(Uint32Array.from(grid), 4).quantized).toBe(false);
    expect(extractPalette(Uint32Array.from([...grid, rgba(4096)]), 4).quantized).toBe(true);
  });

  it("skips fully transparent pixels but counts partly transparent ones by their colour", () => {
    const result = extractPalette(Uint32Array.from([rgba(0xff0000, 0), rgba(0x00ff00, 1), rgba(0x00ff00, 255), rgba(0x0000ff, 0x80)]));
    expect(result).toEqual({ colors: ["#00ff00", "#0000ff"], quantized: false, truncated: false });
    expect(extractPalette(Uint32Array.from([rgba(0x123456, 0)])).colors).toEqual([]);
    expect(extractPalette(new Uint32Array(0)).colors).toEqual([]);
  });

  it("orders by count, then by RGB ascending whatever the order in the image", () => {
    const pixels = Uint32Array.from([rgba(0x300000), rgba(0x100000), rgba(0x200000), rgba(0x200000), rgba(0x300000), rgba(0x050000)]);
    expect(extractPalette(pixels).colors).toEqual(["#200000", "#300000", "#050000", "#100000"]);
  });

  it("cuts to the limit and says so", () => {
    expect(extractPalette(distinct(3), 2)).toEqual({ colors: [hex(0), hex(1)], quantized: false, truncated: true });
    expect(extractPalette(distinct(2), 2).truncated).toBe(false);
  });

  it.each([0, 257, 2.5, Number.NaN])("refuses the limit %s", (limit) => {
    expect(() => extractPalette(distinct(1), limit)).toThrow("Invalid color limit");
  });
});
