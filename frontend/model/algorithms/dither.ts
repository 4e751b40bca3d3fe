/**
 * Ordered dithering of the brush and the two-colour pattern.
 *
 * The ordered patterns use the 2x2 threshold matrix [[0, 2], [3, 1]] (row
 * y mod 2, column x mod 2): a pixel is painted when its threshold is below the
 * pattern's level. With mirror symmetry the coordinates are folded onto the
 * first half of the canvas first, so a pattern and its mirror image match.
 */
import type { PaintColor } from "./paint";

export type DitherMode = "off" | "sparse" | "checker" | "dense" | "twoColor";

export const DITHER_MODES: readonly DitherMode[] = ["off", "sparse", "checker", "dense", "twoColor"];

/** The brush settings the two-colour pattern reads (the brush module builds on this one, not the reverse). */
interface TwoColorBrush {
  dither?: DitherMode;
  mirrorX?: boolean;
  mirrorY?: boolean;
}

/** Thresholds indexed by (y mod 2) * 2 + (x mod 2). */
const THRESHOLDS = [0, 2, 3, 1] as const;

/** The level of the patterns that paint every pixel: above every threshold. */
export const SOLID_LEVEL = 4;

export function isDitherMode(value: unknown): value is DitherMode {
  return typeof value === "string" && (DITHER_MODES as readonly string[]).includes(value);
}

/** How many of the four thresholds the pattern lets through. */
export function ditherLevel(dither: DitherMode): number {
  switch (dither) {
    case "sparse":
      return 1;
    case "checker":
      return 2;
    case "dense":
      return 3;
    default:
      return SOLID_LEVEL;
  }
}

/** Whether a level from `ditherLevel` paints the canvas pixel (x, y); x and y are not negative. */
export function levelAllows(x: number, y: number, level: number): boolean {
  return level >= SOLID_LEVEL || THRESHOLDS[((y & 1) << 1) | (x & 1)] < level;
}

/** Whether the dither pattern paints the canvas pixel (x, y). */
export function ditherAllows(x: number, y: number, dither: DitherMode = "off"): boolean {
  return levelAllows(x, y, ditherLevel(dither));
}

/** A canvas coordinate folded onto the near half when the axis is mirrored. */
export function foldCoordinate(v: number, size: number, mirrored: boolean): number {
  return mirrored ? Math.min(v, size - 1 - v) : v;
}

/** Refuses a two-colour brush that has no second colour. */
export function requireTwoColors(options: TwoColorBrush, alternate: PaintColor | null | undefined): void {
  if (options.dither === "twoColor" && !alternate) {
    throw new Error("Two-color drawing requires both colors");
  }
}

/**
 * The paint for the pixel at `index`: the primary paint unless the brush is
 * two-colour; then the primary on the (folded) pixels with x + y odd and the
 * secondary on those with x + y even.
 */
export function pickTwoColor(
  index: number,
  width: number,
  height: number,
  options: TwoColorBrush,
  primary: PaintColor,
  secondary: PaintColor | null | undefined,
): PaintColor {
  if (options.dither !== "twoColor" || !secondary) return primary;
  const x = index % width;
  const y = (index - x) / width;
  const fx = foldCoordinate(x, width, options.mirrorX === true);
  const fy = foldCoordinate(y, height, options.mirrorY === true);
  return (fx + fy) % 2 === 1 ? primary : secondary;
}
