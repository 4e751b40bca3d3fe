/**
 * The pixels of a selected region of one cel: taking them out, clearing them
 * and moving them. A region is a selection record (box plus optional mask)
 * lying inside the canvas; pixels of the box outside the mask are not part of
 * it. Every function answers new arrays and leaves the cel alone.
 */
import { blendPixel } from "../blend";
import type { Selection } from "../selection-region";
import { translateRegion } from "./selection";

/** The region's box copied out of the cel, row by row; pixels outside the mask become 0. */
export function extractRegion(pixels: Uint32Array, width: number, region: Selection): Uint32Array {
  const out = new Uint32Array(region.width * region.height);
  for (let r = 0; r < region.height; r++) {
    const from = (region.y + r) * width + region.x;
    out.set(pixels.subarray(from, from + region.width), r * region.width);
  }
  const mask = region.mask;
  if (mask) for (let i = 0; i < out.length; i++) if (mask[i] === 0) out[i] = 0;
  return out;
}

/** A copy of the cel with every selected pixel of the region set to 0. */
export function clearRegion(pixels: Uint32Array, width: number, region: Selection): Uint32Array {
  const next = pixels.slice();
  clearRegionInPlace(next, width, region);
  return next;
}

export function clearRegionInPlace(cel: Uint32Array, width: number, region: Selection): void {
  const mask = region.mask;
  for (let r = 0; r < region.height; r++) {
    const row = (region.y + r) * width + region.x;
    if (!mask) {
      cel.fill(0, row, row + region.width);
      continue;
    }
    const maskRow = r * region.width;
    for (let c = 0; c < region.width; c++) if (mask[maskRow + c] !== 0) cel[row + c] = 0;
  }
}

/**
 * Draws `block` (region-sized, row by row) over the cel at the box `at`,
 * blending each pixel that `mask` selects (every pixel without one) over the
 * pixel beneath. Fully transparent block pixels leave the cel unchanged.
 */
export function blendBlockInto(
  cel: Uint32Array,
  width: number,
  block: Uint32Array,
  at: { x: number; y: number; width: number; height: number },
  mask: Uint8Array | undefined,
  blockStride = at.width,
): void {
  for (let r = 0; r < at.height; r++) {
    const row = (at.y + r) * width + at.x;
    const from = r * blockStride;
    for (let c = 0; c < at.width; c++) {
      if (mask && mask[from + c] === 0) continue;
      const source = block[from + c];
      if ((source & 0xff) === 0) continue;
      cel[row + c] = (source & 0xff) === 0xff ? source : blendPixel(cel[row + c], source);
    }
  }
}

export interface MovedCel {
  /** The cel with the selected pixels moved. */
  next: Uint32Array;
  /** The region at its new place. */
  target: Selection;
}

/**
 * The selected pixels lifted out and composited over the cel at the region
 * moved by (dx, dy), clamped so that it stays on the canvas. A move that ends
 * where it started answers an unchanged copy.
 */
export function moveRegionPixels(
  pixels: Uint32Array,
  width: number,
  height: number,
  region: Selection,
  dx: number,
  dy: number,
): MovedCel {
  const target = translateRegion(region, dx, dy, width, height);
  const next = pixels.slice();
  if (target.x === region.x && target.y === region.y) return { next, target };
  const lifted = extractRegion(pixels, width, region);
  clearRegionInPlace(next, width, region);
  blendBlockInto(next, width, lifted, target, region.mask);
  return { next, target };
}
