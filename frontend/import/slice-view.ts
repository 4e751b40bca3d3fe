/**
 * The geometry of the slice preview: a view (offset and zoom) over the sheet,
 * fitting it to the pane, zooming about a point, and dragging a cell by its
 * body or one of its eight handles. Screen distances become image distances
 * through the one zoom of the view, for moves and resizes alike, so a cell
 * follows the pointer at every zoom.
 */
import type { SliceCell } from "./raster";

export interface SliceView {
  /** Screen position of the image's top-left corner, in pane pixels. */
  x: number;
  y: number;
  zoom: number;
}

export const MIN_SLICE_ZOOM = 0.02;
export const MAX_SLICE_ZOOM = 32;
/** Room left around a fitted rectangle, in pane pixels. */
const FIT_MARGIN = 48;
/** Side of a resize handle, in screen pixels. */
export const HANDLE_SIZE = 8;

export type DragHandle = "n" | "s" | "e" | "w" | "ne" | "nw" | "se" | "sw";

export function clampZoom(zoom: number): number {
  return Math.min(MAX_SLICE_ZOOM, Math.max(MIN_SLICE_ZOOM, zoom));
}

/** The view that shows `rect` centred and as large as the pane allows. */
export function fitRect(paneWidth: number, paneHeight: number, rect: SliceCell): SliceView {
  const zoom = clampZoom(Math.min((paneWidth - FIT_MARGIN) / rect.width, (paneHeight - FIT_MARGIN) / rect.height));
  return { zoom, x: paneWidth / 2 - (rect.x + rect.width / 2) * zoom, y: paneHeight / 2 - (rect.y + rect.height / 2) * zoom };
}

/** Zooms by `factor` keeping the image point under (px, py) in place. */
export function zoomAbout(view: SliceView, factor: number, px: number, py: number): SliceView {
  const zoom = clampZoom(view.zoom * factor);
  const scale = zoom / view.zoom;
  return { zoom, x: px - (px - view.x) * scale, y: py - (py - view.y) * scale };
}

function clamp(value: number, min: number, max: number): number {
  return Math.min(max, Math.max(min, value));
}

/**
 * The cell after a drag of (dx, dy) screen pixels: by its body it moves,
 * by a handle only the dragged edges move. Every edge stays inside the image
 * and a cell keeps at least one pixel on each axis.
 */
export function dragCell(
  cell: SliceCell,
  handle: DragHandle | "move",
  dx: number,
  dy: number,
  zoom: number,
  imageWidth: number,
  imageHeight: number,
): SliceCell {
  const ix = dx / zoom;
  const iy = dy / zoom;
  if (handle === "move") {
    return {
      x: Math.round(clamp(cell.x + ix, 0, imageWidth - cell.width)),
      y: Math.round(clamp(cell.y + iy, 0, imageHeight - cell.height)),
      width: cell.width,
      height: cell.height,
    };
  }
  let left = cell.x;
  let top = cell.y;
  let right = cell.x + cell.width;
  let bottom = cell.y + cell.height;
  if (handle.includes("w")) left = Math.round(clamp(left + ix, 0, right - 1));
  if (handle.includes("e")) right = Math.round(clamp(right + ix, left + 1, imageWidth));
  if (handle.includes("n")) top = Math.round(clamp(top + iy, 0, bottom - 1));
  if (handle.includes("s")) bottom = Math.round(clamp(bottom + iy, top + 1, imageHeight));
  return { x: left, y: top, width: right - left, height: bottom - top };
}

/** The eight handles of a cell on screen, each with the point it is centred on. */
export function handlePoints(cell: SliceCell, view: SliceView): { handle: DragHandle; x: number; y: number }[] {
  const left = view.x + cell.x * view.zoom;
  const top = view.y + cell.y * view.zoom;
  const right = left + cell.width * view.zoom;
  const bottom = top + cell.height * view.zoom;
  const midX = (left + right) / 2;
  const midY = (top + bottom) / 2;
  return [
    { handle: "nw", x: left, y: top },
    { handle: "n", x: midX, y: top },
    { handle: "ne", x: right, y: top },
    { handle: "e", x: right, y: midY },
    { handle: "se", x: right, y: bottom },
    { handle: "s", x: midX, y: bottom },
    { handle: "sw", x: left, y: bottom },
    { handle: "w", x: left, y: midY },
  ];
}

/** The handle of `cell` under the screen point, if any. */
export function handleAt(cell: SliceCell, view: SliceView, px: number, py: number): DragHandle | null {
  const half = HANDLE_SIZE / 2;
  const hit = handlePoints(cell, view).find((point) => Math.abs(px - point.x) <= half && Math.abs(py - point.y) <= half);
  return hit?.handle ?? null;
}

/** Whether the screen point lies over `cell`. */
export function cellContains(cell: SliceCell, view: SliceView, px: number, py: number): boolean {
  const ix = (px - view.x) / view.zoom;
  const iy = (py - view.y) / view.zoom;
  return ix >= cell.x && ix < cell.x + cell.width && iy >= cell.y && iy < cell.y + cell.height;
}
