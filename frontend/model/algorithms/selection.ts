/**
 * Selection arithmetic on one byte per canvas pixel.
 *
 * A selection is stored in normal form: its box lies inside the canvas, is the
 * tightest box around the selected pixels, and carries a mask only when the
 * selected pixels do not fill the box. Every combination (replace, add,
 * subtract, invert) is done by painting the operands into a full-canvas byte
 * mask and reducing that mask back to the normal form, so the result never
 * depends on how the operands were shaped. A full mask is at most 1 MiB.
 */
import type { Selection } from "../selection-region";

// The record and its membership test live beside the engine; re-exported for
// the rasterisers that import them from here.
export type { Selection } from "../selection-region";
export { inSelection as selectionContains } from "../selection-region";

export type SelectionMode = "replace" | "add" | "subtract";

export function isSelectionMode(mode: unknown): mode is SelectionMode {
  return mode === "replace" || mode === "add" || mode === "subtract";
}

/**
 * Writes `value` into `full` (a width x height byte mask) at every canvas pixel
 * the region selects; the parts of the region outside the canvas are skipped.
 */
export function paintSelectionMask(
  full: Uint8Array,
  width: number,
  height: number,
  region: Selection,
  value: number,
): void {
  const x0 = Math.max(0, region.x);
  const y0 = Math.max(0, region.y);
  const x1 = Math.min(width, region.x + region.width);
  const y1 = Math.min(height, region.y + region.height);
  if (x0 >= x1 || y0 >= y1) return;
  const mask = region.mask;
  for (let y = y0; y < y1; y++) {
    const row = y * width;
    if (!mask) {
      full.fill(value, row + x0, row + x1);
      continue;
    }
    const maskRow = (y - region.y) * region.width - region.x;
    for (let x = x0; x < x1; x++) {
      if (mask[maskRow + x] !== 0) full[row + x] = value;
    }
  }
}

/** The tightest normal-form selection of the non-zero bytes of a full-canvas mask, or null. */
export function maskToSelection(mask: Uint8Array, width: number, height: number): Selection | null {
  let minX = width;
  let minY = height;
  let maxX = -1;
  let maxY = -1;
  let count = 0;
  for (let y = 0; y < height; y++) {
    const row = y * width;
    let first = -1;
    let last = -1;
    for (let x = 0; x < width; x++) {
      if (mask[row + x] !== 0) {
        if (first < 0) first = x;
        last = x;
        count++;
      }
    }
    if (first < 0) continue;
    if (minY > y) minY = y;
    maxY = y;
    if (first < minX) minX = first;
    if (last > maxX) maxX = last;
  }
  if (count === 0) return null;
  const boxWidth = maxX - minX + 1;
  const boxHeight = maxY - minY + 1;
  const selection: Selection = { x: minX, y: minY, width: boxWidth, height: boxHeight };
  if (count < boxWidth * boxHeight) {
    const boxMask = new Uint8Array(boxWidth * boxHeight);
    for (let y = 0; y < boxHeight; y++) {
      const row = (y + minY) * width + minX;
      const out = y * boxWidth;
      for (let x = 0; x < boxWidth; x++) {
        if (mask[row + x] !== 0) boxMask[out + x] = 1;
      }
    }
    selection.mask = boxMask;
  }
  return selection;
}

/**
 * Combines the present selection with a new region: "replace" keeps the
 * region, "add" the union, "subtract" the present minus the region. Whatever
 * of the region lies outside the canvas vanishes.
 */
export function combineSelection(
  present: Selection | null,
  region: Selection | null,
  width: number,
  height: number,
  mode: SelectionMode,
): Selection | null {
  if (!isSelectionMode(mode)) throw new Error("Invalid selection mode");
  const full = new Uint8Array(width * height);
  if (mode !== "replace" && present) paintSelectionMask(full, width, height, present, 1);
  if (region) paintSelectionMask(full, width, height, region, mode === "subtract" ? 0 : 1);
  return maskToSelection(full, width, height);
}

/** Every canvas pixel outside the selection (every pixel when there is none), or null when none is left. */
export function invertedSelection(selection: Selection | null, width: number, height: number): Selection | null {
  if (!selection) return { x: 0, y: 0, width, height };
  const full = new Uint8Array(width * height).fill(1);
  paintSelectionMask(full, width, height, selection, 0);
  return maskToSelection(full, width, height);
}

/**
 * The region moved by (dx, dy) and clamped so that it stays inside the canvas;
 * the mask is shared with the input, callers copy it when they store it.
 */
export function translateRegion(region: Selection, dx: number, dy: number, width: number, height: number): Selection {
  const moved: Selection = {
    x: clamp(region.x + dx, 0, width - region.width),
    y: clamp(region.y + dy, 0, height - region.height),
    width: region.width,
    height: region.height,
  };
  if (region.mask) moved.mask = region.mask;
  return moved;
}

function clamp(value: number, low: number, high: number): number {
  return value < low ? low : value > high ? high : value;
}
