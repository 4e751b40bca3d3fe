/**
 * Flipping and turning the selected pixels inside their box. A turned box
 * keeps its top-left corner unless it would cross the right or bottom edge,
 * where it is pulled back onto the canvas. Pixels are written, not
 * composited; a masked region's new mask has exactly the written positions.
 */
import type { Selection } from "../selection-region";
import { clearRegionInPlace, extractRegion } from "./region-pixels";

export type SelectionTransformKind = "flipX" | "flipY" | "rotate" | "rotateCCW";

export function isSelectionTransformKind(kind: unknown): kind is SelectionTransformKind {
  return kind === "flipX" || kind === "flipY" || kind === "rotate" || kind === "rotateCCW";
}

/** A turned region fits when its height fits the canvas width and its width the canvas height. */
export function canRotateRegion(region: Selection, width: number, height: number): boolean {
  return region.height <= width && region.width <= height;
}

export function transformRegionPixels(
  pixels: Uint32Array,
  width: number,
  height: number,
  region: Selection,
  kind: SelectionTransformKind,
): { next: Uint32Array; target: Selection } {
  const w = region.width;
  const h = region.height;
  const turn = kind === "rotate" || kind === "rotateCCW";
  const target: Selection = turn
    ? { x: Math.min(region.x, width - h), y: Math.min(region.y, height - w), width: h, height: w }
    : { x: region.x, y: region.y, width: w, height: h };
  const source = extractRegion(pixels, width, region);
  const next = pixels.slice();
  clearRegionInPlace(next, width, region);
  const mask = region.mask;
  const targetMask = mask ? new Uint8Array(w * h) : undefined;
  for (let r = 0; r < h; r++) {
    for (let c = 0; c < w; c++) {
      if (mask && mask[r * w + c] === 0) continue;
      const tc = kind === "flipX" ? w - 1 - c : kind === "flipY" ? c : kind === "rotate" ? h - 1 - r : r;
      const tr = kind === "flipX" ? r : kind === "flipY" ? h - 1 - r : kind === "rotate" ? c : w - 1 - c;
      next[(target.y + tr) * width + target.x + tc] = source[r * w + c];
      if (targetMask) targetMask[tr * target.width + tc] = 1;
    }
  }
  if (targetMask) target.mask = targetMask;
  return { next, target };
}
