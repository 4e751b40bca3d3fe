/**
 * Canvas geometry shared by the painting tools: points, boxes, the wrap of
 * tile mode and the Shift constraint of drags.
 *
 * Coordinates are integers in canvas pixels; a point may lie outside the
 * canvas (a drag that leaves it, or the neighbouring tiles of tile mode).
 */

export interface Point {
  x: number;
  y: number;
}

/** An axis-aligned box in canvas pixels; `width` and `height` are at least 1. */
export interface Rect {
  x: number;
  y: number;
  width: number;
  height: number;
}

/** Receives one row run of a shape: the pixels fromX..toX of row y, left to right. */
export type RunVisitor = (y: number, fromX: number, toX: number) => void;

/** `v` folded into 0..n-1 the way tile mode repeats the canvas (also for negative `v`). */
export function wrapCoordinate(v: number, n: number): number {
  return ((v % n) + n) % n;
}

export function wrapPoint(x: number, y: number, width: number, height: number): Point {
  return { x: wrapCoordinate(x, width), y: wrapCoordinate(y, height) };
}

/** The box that two corner points span, both corners included. */
export function rectFromPoints(a: Point, b: Point): Rect {
  return {
    x: Math.min(a.x, b.x),
    y: Math.min(a.y, b.y),
    width: Math.abs(b.x - a.x) + 1,
    height: Math.abs(b.y - a.y) + 1,
  };
}

/**
 * The Shift constraint: `end` moved onto the 45-degree diagonal through
 * `start`, as far as the longer side of the drag reaches but never past the
 * edge of `bounds` in the drag's direction. A zero difference counts as
 * positive, so a purely vertical drag turns towards the right.
 */
export function snapDiagonal(start: Point, end: Point, bounds: Rect): Point {
  const dx = end.x - start.x;
  const dy = end.y - start.y;
  const roomX = dx < 0 ? start.x - bounds.x : bounds.x + bounds.width - 1 - start.x;
  const roomY = dy < 0 ? start.y - bounds.y : bounds.y + bounds.height - 1 - start.y;
  const d = Math.min(Math.max(Math.abs(dx), Math.abs(dy)), roomX, roomY);
  return { x: dx < 0 ? start.x - d : start.x + d, y: dy < 0 ? start.y - d : start.y + d };
}
