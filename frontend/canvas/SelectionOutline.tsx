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

/** Paints the mask at n device pixels per selection pixel. */
export function drawSelectionMask(ctx: CanvasRenderingContext2D, rect: Selection, n: number): void {
  const { width, height, mask } = rect;
  if (!mask) return;
  ctx.clearRect(0, 0, width * n, height * n);
  const selected = (x: number, y: number) => x >= 0 && y >= 0 && x < width && y < height && mask[y * width + x] !== 0;
  ctx.fillStyle = "#70d9d533";
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) if (selected(x, y)) ctx.fillRect(x * n, y * n, n, n);
  }
  ctx.strokeStyle = "#b9fff2";
  ctx.lineWidth = 1;
  ctx.beginPath();
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      if (!selected(x, y)) continue;
      const left = x * n;
      const top = y * n;
      if (!selected(x - 1, y)) {
        ctx.moveTo(left + 0.5, top);
        ctx.lineTo(left + 0.5, top + n);
      }
      if (!selected(x + 1, y)) {
        ctx.moveTo(left + n - 0.5, top);
        ctx.lineTo(left + n - 0.5, top + n);
      }
      if (!selected(x, y - 1)) {
        ctx.moveTo(left, top + 0.5);
        ctx.lineTo(left + n, top + 0.5);
      }
      if (!selected(x, y + 1)) {
        ctx.moveTo(left, top + n - 0.5);
        ctx.lineTo(left + n, top + n - 0.5);
      }
    }
  }
  ctx.stroke();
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
    if (ctx) drawSelectionMask(ctx, rect, n);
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
