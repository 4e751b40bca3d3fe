/**
 * The ellipse inscribed in a box, filled or as a one-pixel outline.
 *
 * A pixel (x, y) of the box is inside when ((x - cx) / rx)^2 + ((y - cy) / ry)^2
 * <= 1, with the centre in the middle of the box and the radii a quarter pixel
 * short of half the box, so the corners of a 3x3 box stay outside. The inside
 * pixels of a row form one run, symmetric about the centre; each run's left
 * end is found by bisection with exactly that test, so a 1024-wide ellipse
 * costs a few tests per row instead of one per pixel. An outline pixel is an
 * inside pixel with a neighbour (left, right, above, below) outside.
 */
import type { Rect, RunVisitor } from "./geometry";

/**
 * Visits the ellipse of `box` as row runs, rows from the top, runs from left
 * to right. Pixels outside `clip` (when given) are cut off the runs.
 */
export function traceEllipse(box: Rect, filled: boolean, visit: RunVisitor, clip: Rect | null = null): void {
  const { x: x0, y: y0, width: w, height: h } = box;
  const cx = x0 + (w - 1) / 2;
  const cy = y0 + (h - 1) / 2;
  const rx = Math.max(0.5, (w - 0.5) / 2);
  const ry = Math.max(0.5, (h - 0.5) / 2);
  const middle = x0 + Math.floor((w - 1) / 2);

  // Row r's run is left[r]..right[r]; an empty row has left > right.
  const left = new Int32Array(h);
  const right = new Int32Array(h);
  for (let r = 0; r < h; r++) {
    const ty = (y0 + r - cy) / ry;
    const rowTerm = ty * ty;
    const inside = (x: number): boolean => {
      const tx = (x - cx) / rx;
      return tx * tx + rowTerm <= 1;
    };
    // The pixel nearest the centre is inside whenever any pixel of the row is.
    if (!inside(middle)) {
      left[r] = x0 + w;
      right[r] = x0 - 1;
      continue;
    }
    let lo = x0;
    let hi = middle;
    while (lo < hi) {
      const probe = (lo + hi) >> 1;
      if (inside(probe)) hi = probe;
      else lo = probe + 1;
    }
    left[r] = lo;
    right[r] = x0 + w - 1 - (lo - x0);
  }

  const clipLeft = clip ? clip.x : -Infinity;
  const clipRight = clip ? clip.x + clip.width - 1 : Infinity;
  const clipTop = clip ? clip.y : -Infinity;
  const clipBottom = clip ? clip.y + clip.height - 1 : Infinity;
  const visitRun = (y: number, from: number, to: number): void => {
    const start = Math.max(from, clipLeft);
    const end = Math.min(to, clipRight);
    if (start <= end) visit(y, start, end);
  };

  for (let r = 0; r < h; r++) {
    const y = y0 + r;
    if (y < clipTop || y > clipBottom || left[r] > right[r]) continue;
    if (filled) {
      visitRun(y, left[r], right[r]);
      continue;
    }
    // The pixels with all four neighbours inside: within the runs above and
    // below and not at either end of this run (empty rows beyond the box).
    const innerLeft = Math.max(left[r] + 1, r > 0 ? left[r - 1] : Infinity, r + 1 < h ? left[r + 1] : Infinity);
    const innerRight = Math.min(right[r] - 1, r > 0 ? right[r - 1] : -Infinity, r + 1 < h ? right[r + 1] : -Infinity);
    if (innerLeft > innerRight) {
      visitRun(y, left[r], right[r]);
    } else {
      visitRun(y, left[r], innerLeft - 1);
      visitRun(y, innerRight + 1, right[r]);
    }
  }
}
