import { afterEach, describe, expect, it, vi } from "vitest";
import { mockWorkerClass, type MockBehaviour } from "../workers/mock-worker";
import { runPixelizeJob } from "./pixelize-job";
import {
  BAYER_4X4,
  PIXELIZE_FAILURE,
  mapToPalette,
  pixelizeRaster,
  validatePixelizeOptions,
  type PixelizeOptions,
} from "./pixelize";
import type { Raster } from "./raster";
import { runPixelize } from "./run-pixelize";

function px(rgb: number, alpha = 255): number {
  return ((rgb << 8) | alpha) >>> 0;
}

function raster(width: number, height: number, fill: (x: number, y: number) => number): Raster {
  const pixels = new Uint32Array(width * height);
  for (let y = 0; y < height; y++) for (let x = 0; x < width; x++) pixels[y * width + x] = fill(x, y);
  return { name: "ref", width, height, pixels };
}

function options(patch: Partial<PixelizeOptions> = {}): PixelizeOptions {
  return { width: 4, height: 4, method: "smooth", colors: 16, palette: null, dither: false, ...patch };
}

afterEach(() => vi.unstubAllGlobals());

/** Runs through the real worker half of the protocol, as the page does. */
function withWorker(behaviour: MockBehaviour = "answer") {
  const { MockWorker, log } = mockWorkerClass(runPixelizeJob, PIXELIZE_FAILURE, () => behaviour);
  vi.stubGlobal("Worker", MockWorker);
  return log;
}

describe("validatePixelizeOptions", () => {
  it.each<[string, Partial<PixelizeOptions>]>([
    ["width 0", { width: 0 }],
    ["height 1025", { height: 1025 }],
    ["width 2.5", { width: 2.5 }],
    ["colours 1", { colors: 1 }],
    ["colours 257", { colors: 257 }],
    ["colours checked beside a palette", { colors: 300, palette: ["#000000"] }],
    ["method in another case", { method: "Smooth" as "smooth" }],
    ["empty palette", { palette: [] }],
    ["three-digit colour", { palette: ["#abc"] }],
    ["257 colours", { palette: Array.from({ length: 257 }, () => "#000000") }],
    ["dither as text", { dither: "yes" as unknown as boolean }],
  ])("refuses %s", (_what, patch) => {
    expect(() => validatePixelizeOptions(options(patch))).toThrow("pixelOptionsInvalid");
  });

  it("accepts the edges of every range", () => {
    for (const patch of [{ width: 1, height: 1024 }, { colors: 2 }, { colors: 256 }, { palette: ["#ABCDEF"] }, { method: "nearest" as const }]) {
      expect(() => validatePixelizeOptions(options(patch))).not.toThrow();
    }
  });
});

describe("pixelisation", () => {
  it("keeps an image of 3 exact colours with a limit of 16", () => {
    const image = raster(4, 4, (x) => px([0xff0000, 0x00ff00, 0x0000ff, 0x00ff00][x]));
    const result = pixelizeRaster(image, options());
    expect(result.colors).toBe(3);
    expect(result.image.pixels).toEqual(image.pixels);
    expect(result.image.name).toBe("ref");
  });

  it("reduces a photo of more than 4,096 colours to the limit", () => {
    const image = raster(96, 96, (x, y) => px((x * 2) << 16 | (y * 2) << 8 | ((x + y) & 0xff)));
    const result = pixelizeRaster(image, options({ width: 96, height: 96, colors: 16 }));
    expect(result.colors).toBeLessThanOrEqual(16);
    expect(new Set(Array.from(result.image.pixels, (p) => p >>> 8)).size).toBe(result.colors);
  });

  it("leaves a fully transparent source transparent, with no colours", () => {
    const image = raster(4, 4, () => px(0xabcdef, 0));
    const result = pixelizeRaster(image, options());
    expect(result.colors).toBe(0);
    expect(result.image.pixels.every((p) => p === 0)).toBe(true);
  });

  it("dithers flat grey 128 onto black and white by the Bayer matrix", () => {
    const image = raster(4, 4, () => px(0x808080));
    const result = pixelizeRaster(image, options({ palette: ["#000000", "#ffffff"], dither: true }));
    // Offsets 2b - 16: cells 8..15 reach 128 or more and turn white, cells 0..7 black.
    const expected = BAYER_4X4.map((b) => (b >= 8 ? px(0xffffff) : px(0x000000)));
    expect(Array.from(result.image.pixels)).toEqual(expected);
    expect(result.colors).toBe(2);
    // Without dithering the same grey is a single colour.
    expect(pixelizeRaster(image, options({ palette: ["#000000", "#ffffff"] })).colors).toBe(1);
  });

  it("repeats the Bayer pattern every 4 pixels both ways", () => {
    const image = raster(8, 8, () => px(0x808080));
    const { image: out } = pixelizeRaster(image, options({ width: 8, height: 8, palette: ["#000000", "#ffffff"], dither: true }));
    for (let y = 0; y < 8; y++) for (let x = 0; x < 8; x++) expect(out.pixels[y * 8 + x]).toBe(out.pixels[(y % 4) * 8 + (x % 4)]);
  });

  it("keeps each pixel's alpha and replaces only its colour", () => {
    const image = raster(4, 4, (x) => px(0xf0f0f0, [1, 128, 254, 255][x]));
    const result = pixelizeRaster(image, options({ palette: ["#ffffff", "#000000"] }));
    expect(Array.from(result.image.pixels.slice(0, 4))).toEqual([px(0xffffff, 1), px(0xffffff, 128), px(0xffffff, 254), px(0xffffff, 255)]);
  });

  it("reads a palette listing white in two letter cases and black as two colours", () => {
    const image = raster(4, 4, (x) => px(x < 2 ? 0xeeeeee : 0x111111));
    const result = pixelizeRaster(image, options({ palette: ["#FFFFFF", "#ffffff", "#000000"] }));
    expect(result.colors).toBe(2);
    expect(result.image.pixels[0]).toBe(px(0xffffff));
    expect(result.image.pixels[3]).toBe(px(0x000000));
  });

  it("maps every visible pixel to a one-colour palette, the colour limit untouched", () => {
    const image = raster(4, 4, (x, y) => px((x * 60) << 16 | y * 60, x === 0 ? 0 : 200));
    const result = pixelizeRaster(image, options({ colors: 16, palette: ["#336699"] }));
    expect(result.colors).toBe(1);
    for (let i = 0; i < 16; i++) expect(result.image.pixels[i]).toBe(i % 4 === 0 ? 0 : px(0x336699, 200));
  });

  it("picks the first palette colour on a tie", () => {
    // 0x7f is 127 from 0x00 and 128 from 0xff; 0x80 the other way round; grey 0x40 ties 0x00 and 0x80.
    const image = { name: "t", width: 1, height: 1, pixels: Uint32Array.from([px(0x404040)]) };
    expect(mapToPalette(image, [0x808080, 0x000000], false).image.pixels[0]).toBe(px(0x808080));
    expect(mapToPalette(image, [0x000000, 0x808080], false).image.pixels[0]).toBe(px(0x000000));
  });

  it("finds the nearest colour exactly among 256", () => {
    const palette = Array.from({ length: 256 }, (_, i) => ((i * 2654435761) >>> 8) & 0xffffff);
    const image = raster(64, 64, (x, y) => px(((x * 4) << 16) | ((y * 4) << 8) | ((x * y) & 0xff)));
    const mapped = mapToPalette(image, palette, true).image.pixels;
    for (let i = 0; i < image.pixels.length; i++) {
      const x = i % 64, y = Math.floor(i / 64);
      const offset = 2 * BAYER_4X4[(y % 4) * 4 + (x % 4)] - 16;
      const c = image.pixels[i];
      const [r, g, b] = [c >>> 24, (c >>> 16) & 0xff, (c >>> 8) & 0xff].map((v) => Math.min(255, Math.max(0, v + offset)));
      let best = 0;
      let bestDistance = Infinity;
      palette.forEach((p, k) => {
        const d = ((p >>> 16) - r) ** 2 + (((p >>> 8) & 0xff) - g) ** 2 + ((p & 0xff) - b) ** 2;
        if (d < bestDistance) [best, bestDistance] = [k, d];
      });
      expect(mapped[i] >>> 8).toBe(palette[best]);
    }
  });

  it("refuses an image whose size is not the options' size", () => {
    expect(() => pixelizeRaster(raster(4, 3, () => px(0)), options())).toThrow("pixelOptionsInvalid");
    expect(() => pixelizeRaster({ name: "x", width: 4, height: 4, pixels: new Uint32Array(3) }, options())).toThrow("Invalid raster dimensions");
  });
});

describe("runPixelize", () => {
  const image = raster(4, 4, (x) => px(x * 0x404040));

  it("answers the worker's result and leaves the caller's image usable", async () => {
    const log = withWorker();
    const result = await runPixelize(image, options(), false);
    expect(result.colors).toBe(4);
    expect(result.image.pixels).toEqual(image.pixels);
    expect(image.pixels.length).toBe(16);
    expect(log.created).toHaveLength(1);
    expect(log.created[0].url).toContain("pixelize.worker");
    expect(log.terminated).toBe(1);
  });

  it("fails with the worker's error text, or pixelConversionFailed when the worker itself fails", async () => {
    withWorker();
    await expect(runPixelize(image, options({ colors: 1 }), false)).rejects.toThrow("pixelOptionsInvalid");
    await expect(runPixelize(image, options({ width: 5 }), false)).rejects.toThrow("pixelOptionsInvalid");
    for (const behaviour of ["errorEvent", "messageError", "cannotStart", "noResult"] as const) {
      withWorker(behaviour);
      await expect(runPixelize(image, options(), false)).rejects.toThrow(PIXELIZE_FAILURE);
    }
  });

  it("fails with an abort error before the start and while running, ending the worker", async () => {
    const log = withWorker();
    const early = new AbortController();
    early.abort();
    await expect(runPixelize(image, options(), false, early.signal)).rejects.toHaveProperty("name", "AbortError");
    expect(log.created).toHaveLength(0);

    const late = new AbortController();
    const running = runPixelize(image, options(), false, late.signal);
    late.abort();
    await expect(running).rejects.toHaveProperty("name", "AbortError");
    expect(log.terminated).toBe(1);
  });

  it("runs on the page where there are no workers", async () => {
    vi.stubGlobal("Worker", undefined);
    const result = await runPixelize(image, options({ palette: ["#000000"] }), false);
    expect(result.colors).toBe(1);
  });
});
