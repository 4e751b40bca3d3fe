/**
 * The pixels of the stroke in progress, and the pixel-perfect stroke path.
 *
 * A stroke may touch every pixel of a 1024x1024 cel (a fill), so the pending
 * pixels are typed arrays rather than a map of records: an index map over the
 * canvas points into parallel before/after arrays kept in insertion order.
 * A running count of records whose value differs from the value before the
 * stroke answers "did this stroke change anything" in constant time.
 */
import { checkPaintDimensions, normalizeBrush, rasterizeStroke, type BrushOptions } from "./algorithms/brush";
import { traceLine } from "./algorithms/line";
import { cloneSelection, type Selection } from "./selection-region";

/** One pending pixel as callers see it. */
export interface PendingPixel {
  /** y * width + x in the stroke's cel. */
  index: number;
  /** The value before the stroke first changed the pixel. */
  before: number;
  /** The value the stroke last wrote. */
  after: number;
}

/** First capacity of the record arrays; small strokes never grow them. */
const INITIAL_CAPACITY = 1024;
/**
 * Record arrays above this many entries are released when the stroke ends, so
 * one big fill does not pin 12 MiB for the rest of the session.
 */
const RETAINED_CAPACITY = 65536;

export class PendingPixels {
  /** Canvas index -> record slot + 1; 0 means "not recorded". Kept between strokes, cleared per record. */
  private slots = new Int32Array(0);
  private indices = new Int32Array(INITIAL_CAPACITY);
  private befores = new Uint32Array(INITIAL_CAPACITY);
  private afters = new Uint32Array(INITIAL_CAPACITY);
  private count = 0;
  private changed = 0;
  /** The cel the records belong to; set by the first record of a stroke. */
  private target: Uint32Array | null = null;

  /** Number of recorded pixels. */
  get size(): number {
    return this.count;
  }

  /** Number of recorded pixels whose last written value differs from their value before the stroke. */
  get changedCount(): number {
    return this.changed;
  }

  /** The cel the stroke paints, or null while nothing is recorded. */
  get cel(): Uint32Array | null {
    return this.target;
  }

  has(index: number): boolean {
    return this.count > 0 && index >= 0 && index < this.slots.length && this.slots[index] !== 0;
  }

  get(index: number): PendingPixel | undefined {
    if (!this.has(index)) return undefined;
    const slot = this.slots[index] - 1;
    return { index, before: this.befores[slot], after: this.afters[slot] };
  }

  /**
   * The value a painting operation starts from: the pixel's value before the
   * stroke, so crossing a pixel twice in one stroke paints it once.
   */
  baseValue(index: number, present: number): number {
    if (this.count === 0) return present;
    const slot = this.slots[index];
    return slot === 0 ? present : this.befores[slot - 1];
  }

  /** Records that the stroke writes `value` over `present` at `index` of `cel`. The caller writes the cel. */
  record(cel: Uint32Array, index: number, present: number, value: number): void {
    if (this.count === 0) this.attach(cel);
    const slot = this.slots[index];
    if (slot !== 0) {
      const at = slot - 1;
      const before = this.befores[at];
      const wasChanged = this.afters[at] !== before;
      this.afters[at] = value;
      const isChanged = value !== before;
      if (wasChanged !== isChanged) this.changed += isChanged ? 1 : -1;
      return;
    }
    if (this.count === this.indices.length) this.grow();
    const at = this.count++;
    this.indices[at] = index;
    this.befores[at] = present;
    this.afters[at] = value;
    this.slots[index] = this.count;
    if (present !== value) this.changed++;
  }

  /** Visits every record in insertion order. */
  forEach(visit: (index: number, before: number, after: number) => void): void {
    for (let i = 0; i < this.count; i++) visit(this.indices[i], this.befores[i], this.afters[i]);
  }

  /** (index, before, after) of every changed record in insertion order, as one flat array. */
  changedTriples(): Uint32Array {
    const triples = new Uint32Array(this.changed * 3);
    let out = 0;
    for (let i = 0; i < this.count; i++) {
      const before = this.befores[i];
      const after = this.afters[i];
      if (before === after) continue;
      triples[out++] = this.indices[i];
      triples[out++] = before;
      triples[out++] = after;
    }
    return triples;
  }

  /** Writes every record's value from before the stroke back into the stroke's cel. */
  restoreBefore(): void {
    const cel = this.target;
    if (!cel) return;
    for (let i = 0; i < this.count; i++) cel[this.indices[i]] = this.befores[i];
  }

  /** Forgets every record. */
  clear(): void {
    if (this.count * 8 < this.slots.length) {
      for (let i = 0; i < this.count; i++) this.slots[this.indices[i]] = 0;
    } else {
      this.slots.fill(0);
    }
    if (this.indices.length > RETAINED_CAPACITY) {
      this.indices = new Int32Array(INITIAL_CAPACITY);
      this.befores = new Uint32Array(INITIAL_CAPACITY);
      this.afters = new Uint32Array(INITIAL_CAPACITY);
    }
    this.count = 0;
    this.changed = 0;
    this.target = null;
  }

  private attach(cel: Uint32Array): void {
    this.target = cel;
    if (this.slots.length !== cel.length) this.slots = new Int32Array(cel.length);
  }

  private grow(): void {
    // Each canvas index is recorded at most once, so the cel size bounds the capacity.
    const capacity = Math.max(1, Math.min(this.indices.length * 2, this.slots.length));
    const indices = new Int32Array(capacity);
    const befores = new Uint32Array(capacity);
    const afters = new Uint32Array(capacity);
    indices.set(this.indices.subarray(0, this.count));
    befores.set(this.befores.subarray(0, this.count));
    afters.set(this.afters.subarray(0, this.count));
    this.indices = indices;
    this.befores = befores;
    this.afters = afters;
  }
}

/** A canvas point with integer coordinates. */
export interface StrokePoint {
  x: number;
  y: number;
}

/** The brush fields a pixel-perfect stroke accepts: a solid one-pixel brush, optionally mirrored or wrapping. */
export type PixelPerfectBrush = Partial<BrushOptions>;

/** The brush rasteriser's checks, then the pixel-perfect restriction to a solid one-pixel brush. */
function pixelPerfectBrush(width: number, height: number, options: PixelPerfectBrush): BrushOptions {
  checkPaintDimensions(width, height);
  const brush = normalizeBrush(options);
  if (brush.size !== 1 || brush.dither !== "off") throw new Error("Pixel-perfect requires a solid 1px brush");
  return brush;
}

function isStraightStep(a: StrokePoint, b: StrokePoint): boolean {
  return Math.abs(a.x - b.x) + Math.abs(a.y - b.y) === 1;
}

/**
 * A one-pixel pencil path that never leaves doubled corners: when three
 * consecutive points form an L, the corner's coverage is taken back.
 * Coverage is counted per pixel, so a pixel that another part of the path
 * also crosses stays painted when one corner over it is taken back.
 */
export class PixelPerfectStroke {
  readonly width: number;
  readonly height: number;
  /** The last two stamped points. */
  tail: StrokePoint[] = [];
  /** The last appended point. */
  last: StrokePoint | null = null;
  /** How many stamps currently cover each canvas pixel. */
  readonly coverage: Float32Array;
  readonly brush: BrushOptions;
  readonly selection: Selection | null;

  constructor(width: number, height: number, brush: PixelPerfectBrush = {}, selection: Selection | null = null) {
    this.brush = pixelPerfectBrush(width, height, brush);
    this.width = width;
    this.height = height;
    this.selection = cloneSelection(selection);
    this.coverage = new Float32Array(width * height);
  }

  /** Adds a point; answers, per pixel index whose coverage changed, whether it is now covered. */
  append(point: StrokePoint): Map<number, boolean> {
    this.checkPoint(point);
    const covered = new Map<number, boolean>();
    const next = { x: point.x, y: point.y };
    const points: StrokePoint[] = [];
    if (this.last) traceLine(this.last.x, this.last.y, next.x, next.y, (x, y) => points.push({ x, y }));
    else points.push(next);
    for (const n of points) {
      const i = this.tail[this.tail.length - 1];
      const l = this.tail[this.tail.length - 2];
      if (i && i.x === n.x && i.y === n.y) continue;
      if (
        l &&
        i &&
        isStraightStep(l, i) &&
        isStraightStep(i, n) &&
        Math.abs(l.x - n.x) === 1 &&
        Math.abs(l.y - n.y) === 1
      ) {
        this.stamp(i, -1, covered);
        this.tail.pop();
      }
      this.stamp(n, 1, covered);
      this.tail.push(n);
      if (this.tail.length > 2) this.tail.shift();
    }
    this.last = next;
    return covered;
  }

  private checkPoint(point: StrokePoint): void {
    const { x, y } = point;
    const wrap = this.brush.wrap === true;
    const minX = wrap ? -this.width : 0;
    const maxX = wrap ? 2 * this.width : this.width;
    const minY = wrap ? -this.height : 0;
    const maxY = wrap ? 2 * this.height : this.height;
    if (!Number.isInteger(x) || !Number.isInteger(y) || x < minX || x >= maxX || y < minY || y >= maxY) {
      throw new Error("Invalid stroke point");
    }
  }

  /** Adds `weight` to the coverage of every pixel the brush paints at `point` (mirrored, wrapped, within the kept selection). */
  private stamp(point: StrokePoint, weight: number, covered: Map<number, boolean>): void {
    for (const index of rasterizeStroke([point], this.width, this.height, this.brush, this.selection)) {
      const coverage = (this.coverage[index] += weight);
      covered.set(index, coverage > 0);
    }
  }
}
