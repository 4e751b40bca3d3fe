/**
 * The two straight-line rasterisers of the drawing tools.
 *
 * `traceLine` is Bresenham's integer line over all octants, both ends
 * included. `traceUniformLine` draws the "uniform" line of the Shift
 * modifier: runs of equal length, so a shallow slope looks like even steps
 * rather than Bresenham's alternating runs; it may end one pixel beyond the
 * end point in the minor direction, where its length first reaches the
 * distance between the two points.
 *
 * Both hand each point to a visitor instead of building a list, so a long
 * line stamped with a large brush allocates nothing per point.
 */
import { MAX_CANVAS_SIZE } from "../document";
import type { Point } from "./geometry";

export type PointVisitor = (x: number, y: number) => void;

/** The longest uniform line outside tile mode: twice the largest canvas side. */
export const MAX_UNIFORM_LINE_SPAN = 2 * MAX_CANVAS_SIZE;

/**
 * The longest uniform line in tile mode, where a drag may run across the
 * canvas and both neighbouring tiles (three canvas widths); the plain limit
 * would refuse a Shift line across a large tiled canvas.
 */
export const MAX_TILED_UNIFORM_LINE_SPAN = 3 * MAX_CANVAS_SIZE;

/** Visits Bresenham's line from (x0, y0) to (x1, y1), both ends included; the coordinates are integers. */
export function traceLine(x0: number, y0: number, x1: number, y1: number, visit: PointVisitor): void {
  const adx = Math.abs(x1 - x0);
  const ady = Math.abs(y1 - y0);
  const sx = x0 < x1 ? 1 : -1;
  const sy = y0 < y1 ? 1 : -1;
  // The line has exactly max(adx, ady) + 1 points; counting them also ends
  // the loop for coordinates that are not integers.
  const steps = Math.max(adx, ady);
  let err = adx - ady;
  let x = x0;
  let y = y0;
  for (let emitted = 0; ; emitted++) {
    visit(x, y);
    if (!(emitted < steps)) return;
    const e2 = 2 * err;
    if (e2 >= -ady) {
      err -= ady;
      x += sx;
    }
    if (e2 <= adx) {
      err += adx;
      y += sy;
    }
  }
}

/**
 * Visits the uniform line from `a` to `b`. Raises "Invalid uniform line"
 * (before visiting anything) when a coordinate is not a safe integer or the
 * longer side of the line exceeds `maxSpan`.
 */
export function traceUniformLine(
  a: Point,
  b: Point,
  visit: PointVisitor,
  maxSpan: number = MAX_UNIFORM_LINE_SPAN,
): void {
  if (
    !Number.isSafeInteger(a.x) || !Number.isSafeInteger(a.y) ||
    !Number.isSafeInteger(b.x) || !Number.isSafeInteger(b.y)
  ) {
    throw new Error("Invalid uniform line");
  }
  const dx = b.x - a.x;
  const dy = b.y - a.y;
  if (Math.max(Math.abs(dx), Math.abs(dy)) > maxSpan) throw new Error("Invalid uniform line");

  const ex = Math.abs(dx) + 1;
  const ey = Math.abs(dy) + 1;
  const major = Math.max(ex, ey);
  const minor = Math.min(ex, ey);
  // major / minor rounded half up, in integers.
  const period = Math.floor((2 * major + minor) / (2 * minor));
  // Runs longer than the minor extent would overshoot it: such a line snaps to its major axis.
  const minorSteps = period <= minor;
  const stepX = Math.sign(dx);
  const stepY = Math.sign(dy);
  // Lengths are compared squared, in integers, so the end is found exactly.
  const targetSquared = dx * dx + dy * dy;

  let x = a.x;
  let y = a.y;
  for (let k = 0; ; ) {
    visit(x, y);
    const ox = x - a.x;
    const oy = y - a.y;
    if (ox * ox + oy * oy >= targetSquared) return;
    k++;
    const minorTurn = minorSteps && k % period === 0;
    if (ex >= ey || minorTurn) x += stepX;
    if (ey >= ex || minorTurn) y += stepY;
  }
}

/** The points of the uniform line from `a` to `b` (see `traceUniformLine`). */
export function uniformLinePoints(a: Point, b: Point, maxSpan: number = MAX_UNIFORM_LINE_SPAN): Point[] {
  const points: Point[] = [];
  traceUniformLine(a, b, (x, y) => points.push({ x, y }), maxSpan);
  return points;
}
