/**
 * The colours of an image as a palette, most frequent first.
 *
 * Up to 4,096 distinct colours are counted exactly. Beyond that (photos,
 * gradients) similar colours are merged into 15-bit buckets and each bucket
 * gives its average: an exact map of millions of colours would cost far more
 * than the 32,768 fixed counters, and a palette of at most 256 colours cannot
 * show the difference anyway.
 */
import type { Pixel } from "../model/document";
import { MAX_PALETTE_COLORS } from "./palette-library";

/** Distinct colours counted exactly before the image counts as quantised. */
export const EXACT_COLOR_LIMIT = 4096;
export const DEFAULT_EXTRACT_LIMIT = 32;
const BUCKETS = 1 << 15;

export interface PaletteExtraction {
  colors: string[];
  quantized: boolean;
  truncated: boolean;
}

interface Entry {
  rgb: number;
  count: number;
}

/** Counts per RGB value in first-seen order, or null once more than the exact limit appear. */
function exactEntries(pixels: ArrayLike<Pixel>): Entry[] | null {
  const counts = new Map<number, number>();
  for (let i = 0; i < pixels.length; i++) {
    const pixel = pixels[i];
    if ((pixel & 0xff) === 0) continue;
    const rgb = pixel >>> 8;
    const count = counts.get(rgb);
    if (count !== undefined) {
      counts.set(rgb, count + 1);
    } else {
      if (counts.size === EXACT_COLOR_LIMIT) return null;
      counts.set(rgb, 1);
    }
  }
  return [...counts].map(([rgb, count]) => ({ rgb, count }));
}

/** The average of `sum` over `n` values, halves rounded upwards, in integers. */
function roundedAverage(sum: number, n: number): number {
  return Math.floor((2 * sum + n) / (2 * n));
}

function bucketEntries(pixels: ArrayLike<Pixel>): Entry[] {
  const counts = new Float64Array(BUCKETS);
  const reds = new Float64Array(BUCKETS);
  const greens = new Float64Array(BUCKETS);
  const blues = new Float64Array(BUCKETS);
  for (let i = 0; i < pixels.length; i++) {
    const pixel = pixels[i];
    if ((pixel & 0xff) === 0) continue;
    const r = pixel >>> 24;
    const g = (pixel >>> 16) & 0xff;
    const b = (pixel >>> 8) & 0xff;
    const index = ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
    counts[index]++;
    reds[index] += r;
    greens[index] += g;
    blues[index] += b;
  }
  const entries: Entry[] = [];
  for (let index = 0; index < BUCKETS; index++) {
    const n = counts[index];
    if (n === 0) continue;
    const rgb = (roundedAverage(reds[index], n) << 16) | (roundedAverage(greens[index], n) << 8) | roundedAverage(blues[index], n);
    entries.push({ rgb, count: n });
  }
  return entries;
}

export function extractPalette(pixels: ArrayLike<Pixel>, limit: number = DEFAULT_EXTRACT_LIMIT): PaletteExtraction {
  if (!Number.isInteger(limit) || limit < 1 || limit > MAX_PALETTE_COLORS) throw new Error("Invalid color limit");
  const exact = exactEntries(pixels);
  const entries = exact ?? bucketEntries(pixels);
  entries.sort((a, b) => b.count - a.count || a.rgb - b.rgb);
  return {
    colors: entries.slice(0, limit).map((entry) => "#" + entry.rgb.toString(16).padStart(6, "0")),
    quantized: exact === null,
    truncated: entries.length > limit,
  };
}
