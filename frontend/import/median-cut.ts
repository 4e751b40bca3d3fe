/**
 * Median cut: the palette of at most k colours that pixelisation reduces an
 * image to. Pixels count by their alpha, so faint fringes weigh little and
 * clear pixels not at all. Images of few colours keep exactly their colours;
 * larger ones are first gathered into 15-bit buckets so the cut works on at
 * most 32,768 points whatever the image size.
 */

/** Beyond this many distinct colours the exact colours are given up for buckets. */
export const EXACT_COLOR_LIMIT = 4096;

const BUCKETS = 1 << 15;

interface Point {
  r: number;
  g: number;
  b: number;
  weight: number;
}

interface Box {
  points: Point[];
  weight: number;
  axis: 0 | 1 | 2;
  score: number;
}

function channel(point: Point, axis: 0 | 1 | 2): number {
  return axis === 0 ? point.r : axis === 1 ? point.g : point.b;
}

function makeBox(points: Point[]): Box {
  let weight = 0;
  let minR = Infinity, minG = Infinity, minB = Infinity;
  let maxR = -Infinity, maxG = -Infinity, maxB = -Infinity;
  for (const p of points) {
    weight += p.weight;
    minR = Math.min(minR, p.r);
    maxR = Math.max(maxR, p.r);
    minG = Math.min(minG, p.g);
    maxG = Math.max(maxG, p.g);
    minB = Math.min(minB, p.b);
    maxB = Math.max(maxB, p.b);
  }
  const ranges = [maxR - minR, maxG - minG, maxB - minB];
  // The widest channel, red before green before blue on ties.
  const axis: 0 | 1 | 2 = ranges[0] >= ranges[1] && ranges[0] >= ranges[2] ? 0 : ranges[1] >= ranges[2] ? 1 : 2;
  const score = points.length > 1 ? ranges[axis] * weight : 0;
  return { points, weight, axis, score };
}

/** Halves round up, as everywhere in the editor's pixel arithmetic. */
function roundHalfUp(value: number): number {
  return Math.floor(value + 0.5);
}

/** The box's weighted mean colour, 0xRRGGBB. */
function meanColor(box: Box): number {
  let r = 0, g = 0, b = 0;
  for (const p of box.points) {
    r += p.r * p.weight;
    g += p.g * p.weight;
    b += p.b * p.weight;
  }
  return ((roundHalfUp(r / box.weight) << 16) | (roundHalfUp(g / box.weight) << 8) | roundHalfUp(b / box.weight)) >>> 0;
}

/** Splits the box at the weighted median of its widest channel. */
function split(box: Box): [Box, Box] {
  const axis = box.axis;
  const points = [...box.points].sort((p, q) => channel(p, axis) - channel(q, axis) || p.r - q.r || p.g - q.g || p.b - q.b);
  const half = box.weight / 2;
  let at = 1;
  let accumulated = points[0].weight;
  while (at < points.length - 1 && accumulated < half) {
    accumulated += points[at].weight;
    at++;
  }
  return [makeBox(points.slice(0, at)), makeBox(points.slice(at))];
}

/**
 * The palette of at most `limit` colours (0xRRGGBB) for the pixels
 * (0xRRGGBBAA). Empty when no pixel has any alpha.
 */
export function medianCutPalette(pixels: Uint32Array, limit: number): number[] {
  const exact = new Map<number, number>();
  let exactStopped = false;
  const bucketWeight = new Float64Array(BUCKETS);
  const bucketR = new Float64Array(BUCKETS);
  const bucketG = new Float64Array(BUCKETS);
  const bucketB = new Float64Array(BUCKETS);
  let counted = 0;
  for (let i = 0; i < pixels.length; i++) {
    const pixel = pixels[i];
    const alpha = pixel & 0xff;
    if (alpha === 0) continue;
    counted++;
    const rgb = pixel >>> 8;
    if (!exactStopped) {
      const seen = exact.get(rgb);
      if (seen !== undefined) exact.set(rgb, seen + alpha);
      else if (exact.size < EXACT_COLOR_LIMIT) exact.set(rgb, alpha);
      else exactStopped = true;
    }
    const r = rgb >>> 16, g = (rgb >>> 8) & 0xff, b = rgb & 0xff;
    const bucket = ((r >>> 3) << 10) | ((g >>> 3) << 5) | (b >>> 3);
    bucketWeight[bucket] += alpha;
    bucketR[bucket] += r * alpha;
    bucketG[bucket] += g * alpha;
    bucketB[bucket] += b * alpha;
  }
  if (counted === 0) return [];
  if (!exactStopped && exact.size <= limit) return [...exact.keys()];

  const points: Point[] = [];
  if (!exactStopped) {
    for (const [rgb, weight] of exact) points.push({ r: rgb >>> 16, g: (rgb >>> 8) & 0xff, b: rgb & 0xff, weight });
  } else {
    for (let bucket = 0; bucket < BUCKETS; bucket++) {
      const weight = bucketWeight[bucket];
      if (weight > 0) points.push({ r: bucketR[bucket] / weight, g: bucketG[bucket] / weight, b: bucketB[bucket] / weight, weight });
    }
  }

  const boxes: Box[] = [makeBox(points)];
  while (boxes.length < limit) {
    let chosen = 0;
    for (let i = 1; i < boxes.length; i++) if (boxes[i].score > boxes[chosen].score) chosen = i;
    if (boxes[chosen].score === 0) break;
    boxes.splice(chosen, 1, ...split(boxes[chosen]));
  }
  return [...new Set(boxes.map(meanColor))];
}
