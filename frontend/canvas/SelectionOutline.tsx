/**
 * The outline of a selection over the canvas: a dashed box (drawn by the
 * stylesheet), or, for a masked selection, a small surface stretched over the
 * box that tints the selected pixels and strokes every edge between selected
 * and unselected pixels, so the outline follows the mask at any zoom.
 */
import { useLayoutEffect, useRef } from "react";
import type { Selection } from "../model/engine";
import { outlineResolution } from "./overlays";

export interface SelectionOutlineProps {
  rect: Selection;
  scale: number;
  /** Added to the box's position in canvas pixels (the tile offset). */
  offsetX?: number;
  offsetY?: number;
}

const LITTLE_ENDIAN = new Uint8Array(new Uint32Array([1]).buffer)[0] === 1;
/** RGBA bytes as one 32-bit word in the platform's byte order. */
const word = (r: number, g: number, b: number, a: number) =>
  (LITTLE_ENDIAN ? ((a << 24) | (b << 16) | (g << 8) | r) : ((r << 24) | (g << 16) | (b << 8) | a)) >>> 0;
const MASK_FILL = word(0x70, 0xd9, 0xd5, 0x33);
const MASK_EDGE = word(0xb9, 0xff, 0xf2, 0xff);

/**
 * The mask at n device pixels per selection pixel as 32-bit RGBA words: each
 * selected pixel tinted, and each side facing an unselected pixel (or the
 * box's edge) drawn as a one-device-pixel line. Built as pixels rather than
 * path strokes so a mask of a million pixels still draws in milliseconds.
 */
export function selectionMaskImage(rect: Selection, n: number): Uint32Array {
  const { width, height, mask } = rect;
  const stride = width * n;
  const out = new Uint32Array(stride * height * n);
  if (!mask) return out;
  const selected = (x: number, y: number) => x >= 0 && y >= 0 && x < width && y < height && mask[y * width + x] !== 0;
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      if (!selected(x, y)) continue;
      const top = y * n;
      const left = x * n;
      for (let dy = 0; dy < n; dy++) out.fill(MASK_FILL, (top + dy) * stride + left, (top + dy) * stride + left + n);
      if (!selected(x, y - 1)) out.fill(MASK_EDGE, top * stride + left, top * stride + left + n);
      if (!selected(x, y + 1)) out.fill(MASK_EDGE, (top + n - 1) * stride + left, (top + n - 1) * stride + left + n);
      if (!selected(x - 1, y)) for (let dy = 0; dy < n; dy++) out[(top + dy) * stride + left] = MASK_EDGE;
      if (!selected(x + 1, y)) for (let dy = 0; dy < n; dy++) out[(top + dy) * stride + left + n - 1] = MASK_EDGE;
    }
  }
  return out;
}

export function SelectionOutline({ rect, scale, offsetX = 0, offsetY = 0 }: SelectionOutlineProps) {
  const maskRef = useRef<HTMLCanvasElement>(null);
  const masked = rect.mask !== undefined;
  const n = outlineResolution(rect.width, rect.height);

  useLayoutEffect(() => {
    const surface = maskRef.current;
    if (!surface || !rect.mask) return;
    surface.width = rect.width * n;
    surface.height = rect.height * n;
    let ctx: CanvasRenderingContext2D | null = null;
    try {
      ctx = surface.getContext("2d");
    } catch {
      ctx = null;
    }
    if (!ctx) return;
    const pixels = selectionMaskImage(rect, n);
    const image = ctx.createImageData(rect.width * n, rect.height * n);
    image.data.set(new Uint8ClampedArray(pixels.buffer));
    ctx.putImageData(image, 0, 0);
  }, [rect, n]);

  return (
    <div
      className={masked ? "selection-outline masked-selection" : "selection-outline"}
      data-testid="selection-outline"
      style={{
        left: (rect.x + offsetX) * scale,
        top: (rect.y + offsetY) * scale,
        width: rect.width * scale,
        height: rect.height * scale,
      }}
    >
      {masked && <canvas ref={maskRef} aria-hidden="true" data-resolution={n} />}
    </div>
  );
}
