/**
 * Bounds of visible content (alpha above 0): of one cel, for the centring
 * cel operation, and of the whole document, for cropping in the resize dialog.
 */
import type { Project } from "../document";

/** Inclusive bounds: the smallest and largest column and row. */
export interface CelBounds {
  x: number;
  y: number;
  right: number;
  bottom: number;
}

export interface Rect {
  x: number;
  y: number;
  width: number;
  height: number;
}

/** The bounds of the pixels with alpha above 0, or null for an empty cel. */
export function celBounds(pixels: Uint32Array, width: number): CelBounds | null {
  return growBounds(null, pixels, width);
}

/** `bounds` (or nothing) widened by the visible pixels of one more cel. */
function growBounds(bounds: CelBounds | null, pixels: Uint32Array, width: number): CelBounds | null {
  const height = Math.floor(pixels.length / width);
  let result = bounds;
  for (let y = 0; y < height; y++) {
    const row = y * width;
    let first = -1;
    for (let x = 0; x < width; x++) {
      if ((pixels[row + x] & 0xff) !== 0) {
        first = x;
        break;
      }
    }
    if (first < 0) continue;
    let last = first;
    for (let x = width - 1; x > first; x--) {
      if ((pixels[row + x] & 0xff) !== 0) {
        last = x;
        break;
      }
    }
    if (!result) result = { x: first, y, right: last, bottom: y };
    else {
      if (first < result.x) result.x = first;
      if (last > result.right) result.right = last;
      if (y < result.y) result.y = y;
      if (y > result.bottom) result.bottom = y;
    }
  }
  return result;
}

/** The shift that centres the box in the canvas; an odd remainder leaves the extra pixel right or below. */
export function centerOffset(bounds: CelBounds, width: number, height: number): { x: number; y: number } {
  return {
    x: Math.floor((width - (bounds.right - bounds.x + 1)) / 2) - bounds.x,
    y: Math.floor((height - (bounds.bottom - bounds.y + 1)) / 2) - bounds.y,
  };
}

/** The tightest box around every visible pixel of every cel (hidden and locked layers too), or null. */
export function contentBounds(document: Project): Rect | null {
  let bounds: CelBounds | null = null;
  for (const frame of document.frames) {
    for (const cel of frame.cels) bounds = growBounds(bounds, cel, document.width);
  }
  return bounds && { x: bounds.x, y: bounds.y, width: bounds.right - bounds.x + 1, height: bounds.bottom - bounds.y + 1 };
}
