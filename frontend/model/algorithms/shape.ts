/**
 * The shape tools: lines, rectangles and ellipses between two drag points,
 * as point lists and as the pixels the brush paints along them.
 *
 * Lines are stamped with the full brush. Rectangles and ellipses are always
 * one-pixel outlines or fills: they are stamped with a one-pixel brush that
 * keeps the brush's mirroring, dithering and wrapping. Outside tile mode the
 * box walk is clipped to the canvas first (a point off the canvas and its
 * mirror images paint nothing), so a shape dragged far past the canvas
 * costs no more than one that fits.
 */
import {
  checkPaintDimensions,
  checkPaintPoint,
  normalizeBrush,
  rasterizeWith,
  type BrushOptions,
} from "./brush";
import { traceEllipse } from "./ellipse";
import { rectFromPoints, type Point, type Rect, type RunVisitor } from "./geometry";
import {
  MAX_TILED_UNIFORM_LINE_SPAN,
  MAX_UNIFORM_LINE_SPAN,
  traceLine,
  traceUniformLine,
} from "./line";
import type { Selection } from "./selection";

export type ShapeKind = "line" | "rectangle" | "ellipse";

/** Visits the rectangle of `box` as row runs, rows from the top, runs from left to right, cut to `clip`. */
export function traceRectangle(box: Rect, filled: boolean, visit: RunVisitor, clip: Rect | null = null): void {
  const right = box.x + box.width - 1;
  const bottom = box.y + box.height - 1;
  const fromX = clip ? Math.max(box.x, clip.x) : box.x;
  const toX = clip ? Math.min(right, clip.x + clip.width - 1) : right;
  const fromY = clip ? Math.max(box.y, clip.y) : box.y;
  const toY = clip ? Math.min(bottom, clip.y + clip.height - 1) : bottom;
  if (fromX > toX) return;
  for (let y = fromY; y <= toY; y++) {
    if (filled || y === box.y || y === bottom) {
      visit(y, fromX, toX);
      continue;
    }
    if (box.x >= fromX) visit(y, box.x, box.x);
    if (right !== box.x && right <= toX) visit(y, right, right);
  }
}

/** Visits the rectangle or ellipse between two corner points as row runs (see the tracers). */
function traceBox(kind: "rectangle" | "ellipse", a: Point, b: Point, filled: boolean, visit: RunVisitor, clip: Rect | null): void {
  const trace = kind === "rectangle" ? traceRectangle : traceEllipse;
  trace(rectFromPoints(a, b), filled, visit, clip);
}

/** The points of a shape in drawing order ("line" is Bresenham's line from `a` to `b`). */
export function shapePoints(kind: ShapeKind, a: Point, b: Point, filled = false): Point[] {
  const points: Point[] = [];
  if (kind === "line") {
    traceLine(a.x, a.y, b.x, b.y, (x, y) => points.push({ x, y }));
  } else {
    traceBox(kind, a, b, filled, (y, fromX, toX) => {
      for (let x = fromX; x <= toX; x++) points.push({ x, y });
    }, null);
  }
  return points;
}

/**
 * The pixel indices that drawing the shape with the brush paints, each once,
 * in first-painted order. A line with `uniformLine` is a uniform line, whose
 * length limit covers the three tiles across of tile mode when the brush
 * wraps. Raises "Invalid paint point", "Invalid brush", "Invalid wrap mode",
 * "Invalid paint dimensions" and "Invalid uniform line".
 */
export function shapeStamp(
  kind: ShapeKind,
  a: Point,
  b: Point,
  filled: boolean,
  width: number,
  height: number,
  options: Partial<BrushOptions> = {},
  selection: Selection | null = null,
): Int32Array {
  checkPaintPoint(a);
  checkPaintPoint(b);
  const brush = normalizeBrush(options);
  checkPaintDimensions(width, height);
  const wrap = brush.wrap === true;

  if (kind === "line") {
    if (brush.uniformLine) {
      const maxSpan = wrap ? MAX_TILED_UNIFORM_LINE_SPAN : MAX_UNIFORM_LINE_SPAN;
      return rasterizeWith(width, height, brush, selection, (stamper) =>
        traceUniformLine(a, b, (x, y) => stamper.stamp(x, y), maxSpan),
      );
    }
    return rasterizeWith(width, height, brush, selection, (stamper) =>
      traceLine(a.x, a.y, b.x, b.y, (x, y) => stamper.stamp(x, y)),
    );
  }

  const dot: BrushOptions = { ...brush, size: 1, tip: "square" };
  const clip = wrap ? null : { x: 0, y: 0, width, height };
  return rasterizeWith(width, height, dot, selection, (stamper) =>
    traceBox(kind, a, b, filled, (y, fromX, toX) => stamper.stampRun(y, fromX, toX), clip),
  );
}
