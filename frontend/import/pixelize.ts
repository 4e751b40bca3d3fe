/**
 * Pixelisation: a resampled reference image reduced to a palette, either the
 * median cut of its own colours or a fixed palette, optionally with 4 x 4
 * ordered dithering. The colour work runs in the "pixelize.worker", one
 * worker per run (run-pixelize.ts); this module holds the options and the
 * pure reduction that both the worker and the page's fallback run.
 */
import { MAX_CANVAS_SIZE } from "../model/document";
import { isIntegerIn } from "../model/values";
import { MAX_PALETTE_COLORS, isPaletteColor } from "../panels/palette-library";
import { medianCutPalette } from "./median-cut";
import { assertRaster, type Raster } from "./raster";

/** The smallest colour count of median cut; the largest is a palette's longest. */
export const MIN_PIXELIZE_COLORS = 2;

export const PIXELIZE_FAILURE = "pixelConversionFailed";
export const PIXEL_OPTIONS_INVALID = "pixelOptionsInvalid";

export type PixelizeMethod = "smooth" | "nearest";

export interface PixelizeOptions {
  width: number;
  height: number;
  method: PixelizeMethod;
  /** The colour count of median cut; checked also when a palette is given. */
  colors: number;
  /** A fixed palette ("#rrggbb" in either case), or null for median cut. */
  palette: string[] | null;
  dither: boolean;
}

export interface PixelizeResult {
  image: Raster;
  /** Distinct palette colours the image actually uses. */
  colors: number;
}

/** Row by row; each cell's share of the dither offset, in sixteenths. */
export const BAYER_4X4: readonly number[] = [0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5];

/** The most a dither offset moves a channel: offsets run from -16 to +14. */
const DITHER_SPREAD = 32;

/** Throws "pixelOptionsInvalid" unless every option is within its range. */
export function validatePixelizeOptions(options: PixelizeOptions): void {
  const palette = options?.palette;
  const valid =
    typeof options === "object" &&
    options !== null &&
    isIntegerIn(options.width, 1, MAX_CANVAS_SIZE) &&
    isIntegerIn(options.height, 1, MAX_CANVAS_SIZE) &&
    (options.method === "smooth" || options.method === "nearest") &&
    isIntegerIn(options.colors, MIN_PIXELIZE_COLORS, MAX_PALETTE_COLORS) &&
    typeof options.dither === "boolean" &&
    (palette === null ||
      (Array.isArray(palette) &&
        palette.length >= 1 &&
        palette.length <= MAX_PALETTE_COLORS &&
        palette.every(isPaletteColor)));
  if (!valid) throw new Error(PIXEL_OPTIONS_INVALID);
}

/** The fixed palette as 0xRRGGBB values, in order, each colour once. */
export function parsePalette(colors: readonly string[]): number[] {
  return [...new Set(colors.map((color) => parseInt(color.slice(1).toLowerCase(), 16)))];
}

/** Cells of 16 x 16 x 16 colour values each: 4,096 of them. */
const CELL_SHIFT = 4;
const CELL_SIZE = 1 << CELL_SHIFT;
const CELLS_PER_AXIS = 256 >> CELL_SHIFT;

/** The smallest and largest squared distance along one axis from value c to the range lo..hi. */
function axisNear(c: number, lo: number, hi: number): number {
  const d = c < lo ? lo - c : c > hi ? c - hi : 0;
  return d * d;
}
function axisFar(c: number, lo: number, hi: number): number {
  const d = Math.max(Math.abs(c - lo), Math.abs(c - hi));
  return d * d;
}

/**
 * Nearest palette colour by squared RGB distance, the first in palette order
 * on ties. Colour space is cut into cells; a cell's candidates are the
 * colours that can be nearest to some point of it (those no farther at their
 * nearest than the best colour is at its farthest), worked out the first
 * time a pixel falls in the cell. A query then compares a handful of colours
 * instead of the whole palette.
 */
class NearestColor {
  private readonly reds: Int32Array;
  private readonly greens: Int32Array;
  private readonly blues: Int32Array;
  /** Per cell: where its candidates start in `candidates`, or -1 before first use. */
  private readonly cellStart = new Int32Array(CELLS_PER_AXIS ** 3).fill(-1);
  private readonly cellCount = new Int32Array(CELLS_PER_AXIS ** 3);
  private candidates: Int32Array;
  private used = 0;

  constructor(palette: readonly number[]) {
    this.reds = Int32Array.from(palette, (c) => c >>> 16);
    this.greens = Int32Array.from(palette, (c) => (c >>> 8) & 0xff);
    this.blues = Int32Array.from(palette, (c) => c & 0xff);
    this.candidates = new Int32Array(Math.max(64, palette.length * 8));
  }

  private fillCell(cell: number): void {
    const { reds, greens, blues } = this;
    const rl = (cell >> (2 * CELL_SHIFT)) * CELL_SIZE, gl = ((cell >> CELL_SHIFT) & (CELLS_PER_AXIS - 1)) * CELL_SIZE, bl = (cell & (CELLS_PER_AXIS - 1)) * CELL_SIZE;
    const rh = rl + CELL_SIZE - 1, gh = gl + CELL_SIZE - 1, bh = bl + CELL_SIZE - 1;
    let bound = Infinity;
    for (let k = 0; k < reds.length; k++) {
      bound = Math.min(bound, axisFar(reds[k], rl, rh) + axisFar(greens[k], gl, gh) + axisFar(blues[k], bl, bh));
    }
    if (this.used + reds.length > this.candidates.length) {
      const grown = new Int32Array(Math.max(this.candidates.length * 2, this.used + reds.length));
      grown.set(this.candidates);
      this.candidates = grown;
    }
    const start = this.used;
    for (let k = 0; k < reds.length; k++) {
      if (axisNear(reds[k], rl, rh) + axisNear(greens[k], gl, gh) + axisNear(blues[k], bl, bh) <= bound) this.candidates[this.used++] = k;
    }
    this.cellStart[cell] = start;
    this.cellCount[cell] = this.used - start;
  }

  /** The palette index nearest to (r, g, b), channels 0..255. */
  find(r: number, g: number, b: number): number {
    const cell = ((r >> CELL_SHIFT) << (2 * CELL_SHIFT)) | ((g >> CELL_SHIFT) << CELL_SHIFT) | (b >> CELL_SHIFT);
    if (this.cellStart[cell] < 0) this.fillCell(cell);
    const start = this.cellStart[cell];
    const end = start + this.cellCount[cell];
    const { candidates, reds, greens, blues } = this;
    let best = Infinity;
    let bestIndex = 0;
    // Candidates are in palette order, so the strict comparison keeps the first of equals.
    for (let i = start; i < end; i++) {
      const k = candidates[i];
      const dr = reds[k] - r, dg = greens[k] - g, db = blues[k] - b;
      const distance = dr * dr + dg * dg + db * db;
      if (distance < best) {
        best = distance;
        bestIndex = k;
      }
    }
    return bestIndex;
  }
}

/**
 * Maps every visible pixel to its nearest palette colour, keeping its alpha;
 * clear pixels stay 0. With dithering each pixel's channels are first moved
 * by its Bayer cell's offset (and clamped to 0..255).
 */
export function mapToPalette(image: Raster, palette: readonly number[], dither: boolean): PixelizeResult {
  const { width, height, pixels } = image;
  const out = new Uint32Array(pixels.length);
  const used = new Uint8Array(palette.length);
  const nearest = palette.length > 0 ? new NearestColor(palette) : null;
  for (let y = 0; y < height; y++) {
    const row = (y & 3) * 4;
    for (let x = 0; x < width; x++) {
      const i = y * width + x;
      const pixel = pixels[i];
      const alpha = pixel & 0xff;
      if (alpha === 0 || nearest === null) continue;
      const offset = dither ? (BAYER_4X4[row + (x & 3)] / 16 - 0.5) * DITHER_SPREAD : 0;
      const r = Math.min(255, Math.max(0, (pixel >>> 24) + offset));
      const g = Math.min(255, Math.max(0, ((pixel >>> 16) & 0xff) + offset));
      const b = Math.min(255, Math.max(0, ((pixel >>> 8) & 0xff) + offset));
      const index = nearest.find(r, g, b);
      used[index] = 1;
      out[i] = ((palette[index] << 8) | alpha) >>> 0;
    }
  }
  let colors = 0;
  for (const flag of used) colors += flag;
  return { image: { name: image.name, width, height, pixels: out }, colors };
}

/**
 * The reduction itself, on an image already of the options' size: checks,
 * the palette (fixed or median cut) and the mapping.
 */
export function pixelizeRaster(image: Raster, options: PixelizeOptions): PixelizeResult {
  validatePixelizeOptions(options);
  assertRaster(image);
  if (image.width !== options.width || image.height !== options.height) throw new Error(PIXEL_OPTIONS_INVALID);
  const palette = options.palette !== null ? parsePalette(options.palette) : medianCutPalette(image.pixels, options.colors);
  return mapToPalette(image, palette, options.dither);
}

export interface PixelizeRequest {
  image: Raster;
  options: PixelizeOptions;
  /** Resample the image to the options' size first (a source without a host id). */
  resize: boolean;
}
