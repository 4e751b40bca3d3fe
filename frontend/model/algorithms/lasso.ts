/**
 * Lasso: the pixels of a closed polygon, outline and interior.
 *
 * The outline is the integer line of every edge (the last point joins the
 * first). The interior is filled by scanlines over half-open edge spans: an
 * edge crosses the rows from its smaller y up to but not including its larger
 * y, so a vertex shared by two edges is counted once and the crossings of a
 * row always pair up. A crossing is computed multiplying before dividing
 * (x1 + (r - y1)(x2 - x1) / (y2 - y1)), which is exact on a canvas of at most
 * 1024 pixels, so no pixel moves by rounding. Rows are walked with an active
 * edge list, so memory stays in proportion to the number of edges.
 */
import type { Selection } from "../selection-region";
import { traceLine } from "./line";
import { maskToSelection } from "./selection";

export const MAX_LASSO_POINTS = 65_536;

export interface LassoPoint {
  x: number;
  y: number;
}

export function lassoSelection(points: readonly LassoPoint[], width: number, height: number): Selection | null {
  if (
    !Number.isInteger(width) || !Number.isInteger(height) ||
    width < 1 || height < 1 || width > 1024 || height > 1024 ||
    !Array.isArray(points) || points.length > MAX_LASSO_POINTS
  ) {
    throw new Error("Invalid lasso");
  }
  const n = points.length;
  const xs = new Int32Array(n);
  const ys = new Int32Array(n);
  for (let i = 0; i < n; i++) {
    const point = points[i];
    const x = point?.x;
    const y = point?.y;
    if (!Number.isInteger(x) || !Number.isInteger(y) || x < 0 || y < 0 || x >= width || y >= height) {
      throw new Error("Invalid lasso");
    }
    xs[i] = x;
    ys[i] = y;
  }
  if (n === 0) return null;

  const mask = new Uint8Array(width * height);
  const setOutline = (x: number, y: number): void => {
    mask[y * width + x] = 1;
  };
  for (let i = 0; i < n; i++) {
    const j = i + 1 === n ? 0 : i + 1;
    traceLine(xs[i], ys[i], xs[j], ys[j], setOutline);
  }
  fillInterior(mask, width, height, xs, ys);
  return maskToSelection(mask, width, height);
}

function fillInterior(mask: Uint8Array, width: number, height: number, xs: Int32Array, ys: Int32Array): void {
  const n = xs.length;
  // Edges that span rows, bucketed by their first row (a counting sort).
  const firstRowCount = new Int32Array(height + 1);
  let edgeCount = 0;
  for (let i = 0; i < n; i++) {
    const j = i + 1 === n ? 0 : i + 1;
    if (ys[i] === ys[j]) continue;
    firstRowCount[Math.min(ys[i], ys[j]) + 1]++;
    edgeCount++;
  }
  if (edgeCount === 0) return;
  for (let r = 0; r < height; r++) firstRowCount[r + 1] += firstRowCount[r];
  const byFirstRow = new Int32Array(edgeCount);
  const fillPosition = firstRowCount.slice(0, height);
  for (let i = 0; i < n; i++) {
    const j = i + 1 === n ? 0 : i + 1;
    if (ys[i] === ys[j]) continue;
    byFirstRow[fillPosition[Math.min(ys[i], ys[j])]++] = i;
  }

  const active = new Int32Array(edgeCount);
  const crossings = new Float64Array(edgeCount);
  let activeCount = 0;
  let nextEdge = 0;
  for (let r = 0; r < height && (nextEdge < edgeCount || activeCount > 0); r++) {
    while (nextEdge < edgeCount && nextEdge < firstRowCount[r + 1]) active[activeCount++] = byFirstRow[nextEdge++];
    let kept = 0;
    let crossingCount = 0;
    for (let k = 0; k < activeCount; k++) {
      const i = active[k];
      const j = i + 1 === n ? 0 : i + 1;
      const x1 = xs[i];
      const y1 = ys[i];
      const x2 = xs[j];
      const y2 = ys[j];
      if (Math.max(y1, y2) <= r) continue;
      active[kept++] = i;
      crossings[crossingCount++] = x1 + ((r - y1) * (x2 - x1)) / (y2 - y1);
    }
    activeCount = kept;
    const row = crossings.subarray(0, crossingCount).sort();
    const rowStart = r * width;
    for (let k = 0; k + 1 < crossingCount; k += 2) {
      const from = Math.max(0, Math.ceil(row[k]));
      const to = Math.min(width - 1, Math.floor(row[k + 1]));
      if (from <= to) mask.fill(1, rowStart + from, rowStart + to + 1);
    }
  }
}
