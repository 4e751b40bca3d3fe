/**
 * The pixels of the stroke in progress, and the pixel-perfect stroke path.
 *
 * A stroke may touch every pixel of a 1024x1024 cel (a fill), so the pending
 * pixels are typed arrays rather than a map of records: an index map over the
 * canvas points into one array of (index, before) pairs kept in insertion
 * order. The value a pixel has after the stroke is not stored: the stroke
 * writes the live cel at once and nothing else writes it while the stroke is
 * open, so the cel holds it. A running count of records whose value differs
 * from the value before the stroke answers "did this stroke change anything"
 * in constant time.
 *
 * Both arrays keep their size from stroke to stroke: touching fresh memory
 * costs more than painting into it, and a session that filled a whole cel
 * once will do it again. The index map is built only when a stroke needs it:
 * a fill paints each pixel once into an empty stroke that ends right away,
 * and never asks which pixels it holds. The index map is cleared through the recorded
 * indices, so a small stroke after a big one costs only its own pixels. At
 * most they keep 12 bytes per canvas pixel (12 MiB at 1024x1024), and one
 * array of a large stroke entry that left the history waits for the next
 * large entry (`recycle`).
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

/** First capacity of the record array, in records; small strokes never grow it. */
const INITIAL_CAPACITY = 1024;
/**
 * Entry arrays of at least this many (index, before, after) triples are kept
 * for reuse when their entry leaves the history; smaller ones are cheap to
 * allocate.
 */
const REUSED_ENTRY_TRIPLES = 65536;

export class PendingPixels {
  /**
   * Canvas index -> record number + 1; 0 means "not recorded". Holds the
   * first `indexed` records, nothing else. All 0 between strokes.
   */
  private slots = new Int32Array(0);
  private indexed = 0;
  /** Record k is (index, before) at 2k, 2k + 1. */
  private records = new Uint32Array(2 * INITIAL_CAPACITY);
  private count = 0;
  private changed = 0;
  /** The cel the records belong to; set by the first record of a stroke. */
  private target: Uint32Array | null = null;
  /** The array of a large stroke entry that left the history, for the next large entry. */
  private spare: Uint32Array | null = null;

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
    if (this.count === 0) return false;
    this.indexAll();
    return index >= 0 && index < this.slots.length && this.slots[index] !== 0;
  }

  get(index: number): PendingPixel | undefined {
    if (!this.has(index)) return undefined;
    return { index, before: this.records[this.slots[index] * 2 - 1], after: this.target![index] };
  }

  /**
   * The value a painting operation starts from: the pixel's value before the
   * stroke, so crossing a pixel twice in one stroke paints it once.
   */
  baseValue(index: number, present: number): number {
    if (this.count === 0) return present;
    this.indexAll();
    const slot = this.slots[index];
    return slot === 0 ? present : this.records[slot * 2 - 1];
  }

  /**
   * Makes room for `additional` more records at once, for a caller that
   * knows how many pixels it is about to paint on a cel of `celLength`
   * pixels, instead of growing step by step while it paints.
   */
  reserve(celLength: number, additional: number): void {
    const wanted = Math.min(this.count + Math.max(0, additional), celLength);
    if (wanted * 2 > this.records.length) this.resize(wanted);
  }

  /**
   * Records that the stroke writes `value` over `present`, the value the
   * pixel at `index` of `cel` has now. The caller writes the cel right after.
   */
  record(cel: Uint32Array, index: number, present: number, value: number): void {
    if (this.count === 0) this.attach(cel);
    this.indexAll();
    const slot = this.slots[index];
    if (slot !== 0) {
      const before = this.records[slot * 2 - 1];
      const wasChanged = present !== before;
      const isChanged = value !== before;
      if (wasChanged !== isChanged) this.changed += isChanged ? 1 : -1;
      return;
    }
    const at = this.count * 2;
    if (at === this.records.length) this.grow();
    const records = this.records;
    records[at] = index;
    records[at + 1] = present;
    this.slots[index] = ++this.count;
    this.indexed = this.count;
    if (present !== value) this.changed++;
  }

  /**
   * Paints the pixels of `cel` at `indices` into the stroke: each gets
   * `paint(before)`, `before` being its value before the stroke. Records,
   * counts and the cel end as `baseValue`, `record` and a write of the cel
   * per index, in order, would leave them. One loop over signed views of the
   * arrays: JavaScriptCore keeps a Uint32Array element above 2^31 as a
   * double, and the call per pixel ran a global fill of a 1024x1024 cel
   * several times slower. `paint` runs again only when `before` differs from
   * the previous pixel's. Answers the indices [from, to) within which pixels
   * were written (from >= to when none was). With `distinct` the caller
   * promises no index comes twice: into an empty stroke, such indices are
   * recorded without the index map, which is built only if the stroke goes on.
   */
  paintIndices(cel: Uint32Array, indices: Int32Array, paint: (before: number) => number, distinct = false): { from: number; to: number } {
    let from = cel.length;
    let to = 0;
    if (indices.length === 0) return { from, to };
    if (this.count === 0) this.attach(cel);
    else if (this.target !== cel) throw new Error("The open stroke belongs to another cel");
    this.reserve(cel.length, indices.length);
    const words = new Int32Array(cel.buffer, cel.byteOffset, cel.length);
    const records = new Int32Array(this.records.buffer, this.records.byteOffset, this.records.length);
    if (distinct && this.count === 0) return this.paintDistinct(words, records, indices, paint);
    this.indexAll();
    const slots = this.slots;
    let count = this.count;
    let changed = this.changed;
    let painted = false;
    let lastBase = 0;
    let lastValue = 0;
    for (let k = 0; k < indices.length; k++) {
      const index = indices[k];
      const present = words[index];
      const slot = slots[index];
      const before = slot === 0 ? present : records[slot * 2 - 1];
      if (!painted || before !== lastBase) {
        painted = true;
        lastBase = before;
        lastValue = paint(before >>> 0) | 0;
      }
      const value = lastValue;
      if (present === value) continue;
      if (slot !== 0) {
        const wasChanged = present !== before;
        const isChanged = value !== before;
        if (wasChanged !== isChanged) changed += isChanged ? 1 : -1;
      } else {
        const at = count * 2;
        records[at] = index;
        records[at + 1] = present;
        slots[index] = ++count;
        changed++;
      }
      words[index] = value;
      if (index < from) from = index;
      if (index >= to) to = index + 1;
    }
    this.count = count;
    this.indexed = count;
    this.changed = changed;
    // Nothing recorded: the stroke stays unattached, as record() leaves it.
    if (count === 0) this.target = null;
    return { from, to };
  }

  /** `paintIndices` of distinct indices into an empty stroke: every written pixel is a new, changed record. */
  private paintDistinct(words: Int32Array, records: Int32Array, indices: Int32Array, paint: (before: number) => number): { from: number; to: number } {
    let from = words.length;
    let to = 0;
    let count = 0;
    let painted = false;
    let lastBase = 0;
    let lastValue = 0;
    for (let k = 0; k < indices.length; k++) {
      const index = indices[k];
      const present = words[index];
      if (!painted || present !== lastBase) {
        painted = true;
        lastBase = present;
        lastValue = paint(present >>> 0) | 0;
      }
      const value = lastValue;
      if (present === value) continue;
      records[count * 2] = index;
      records[count * 2 + 1] = present;
      count++;
      words[index] = value;
      if (index < from) from = index;
      if (index >= to) to = index + 1;
    }
    this.count = count;
    this.changed = count;
    if (count === 0) this.target = null;
    return { from, to };
  }

  /** Makes the index map cover the stroke's cel and hold every record. */
  private indexAll(): void {
    const cel = this.target;
    if (cel === null || (this.indexed === this.count && this.slots.length === cel.length)) return;
    let from = this.indexed;
    if (this.slots.length !== cel.length) {
      this.slots = new Int32Array(cel.length);
      from = 0;
    }
    const slots = this.slots;
    const records = this.records;
    for (let k = from; k < this.count; k++) slots[records[k * 2]] = k + 1;
    this.indexed = this.count;
  }

  /** Visits every record in insertion order. */
  forEach(visit: (index: number, before: number, after: number) => void): void {
    const records = this.records;
    const cel = this.target;
    for (let at = 0, end = this.count * 2; at < end; at += 2) visit(records[at], records[at + 1], cel![records[at]]);
  }

  /**
   * (index, before, after) of every changed record in insertion order, as one
   * flat array of its own: a history entry keeps it. The array may be one
   * that `recycle` handed back.
   */
  changedTriples(): Uint32Array {
    const cel = this.target;
    if (cel === null) return new Uint32Array(0);
    const triples = this.entryArray(this.changed * 3);
    const written = this.writeChanged(cel, triples);
    if (written === triples.length) return triples;
    // The running count disagrees with the cel, which only a write that
    // bypassed the stroke can cause: the cel decides what the entry restores.
    if (written < triples.length) return triples.subarray(0, written);
    const counted = new Uint32Array(written);
    this.writeChanged(cel, counted);
    return counted;
  }

  /**
   * Writes the changed records into `triples` and answers how many values
   * that takes, which is more than its length when it does not fit.
   */
  private writeChanged(celWords: Uint32Array, triplesWords: Uint32Array): number {
    // Signed views of the same memory, for the reason `paintIndices` gives.
    const records = new Int32Array(this.records.buffer, this.records.byteOffset, this.records.length);
    const cel = new Int32Array(celWords.buffer, celWords.byteOffset, celWords.length);
    const triples = new Int32Array(triplesWords.buffer, triplesWords.byteOffset, triplesWords.length);
    const capacity = triples.length;
    let out = 0;
    for (let at = 0, end = this.count * 2; at < end; at += 2) {
      const index = records[at];
      const before = records[at + 1];
      const after = cel[index];
      if (before === after) continue;
      if (out < capacity) {
        triples[out] = index;
        triples[out + 1] = before;
        triples[out + 2] = after;
      }
      out += 3;
    }
    return out;
  }

  /**
   * Takes back an array `changedTriples` gave out, once nothing can read it
   * again (its history entry was dropped). Only a large one is kept, and
   * only one: a session that fills whole cels reuses it instead of touching
   * fresh memory for every fill.
   */
  recycle(triples: Uint32Array): void {
    if (triples.byteOffset !== 0) return;
    const whole = new Uint32Array(triples.buffer);
    if (whole.length < REUSED_ENTRY_TRIPLES * 3) return;
    if (this.spare === null || whole.length > this.spare.length) this.spare = whole;
  }

  /** Writes every record's value from before the stroke back into the stroke's cel. */
  restoreBefore(): void {
    const cel = this.target;
    if (!cel) return;
    const records = this.records;
    for (let at = 0, end = this.count * 2; at < end; at += 2) cel[records[at]] = records[at + 1];
  }

  /**
   * Forgets every record. The arrays keep their size for the next stroke
   * unless `release` is set (another document, whose cels may be smaller).
   */
  clear(release = false): void {
    if (release) {
      this.slots = new Int32Array(0);
      this.records = new Uint32Array(2 * INITIAL_CAPACITY);
      this.spare = null;
    } else if (this.indexed * 4 < this.slots.length) {
      const records = this.records;
      const slots = this.slots;
      for (let at = 0, end = this.indexed * 2; at < end; at += 2) slots[records[at]] = 0;
    } else {
      this.slots.fill(0);
    }
    this.indexed = 0;
    this.count = 0;
    this.changed = 0;
    this.target = null;
  }

  /**
   * An array of `length` values for an entry, which the caller overwrites
   * entirely: the spare one when it is at most an eighth longer (an entry
   * keeps all of what it holds, so a much longer one would keep memory its
   * cost does not count), else a new one.
   */
  private entryArray(length: number): Uint32Array {
    const spare = this.spare;
    if (spare !== null && spare.length >= length && spare.length - length <= spare.length >> 3) {
      this.spare = null;
      return spare.length === length ? spare : spare.subarray(0, length);
    }
    return new Uint32Array(length);
  }

  private attach(cel: Uint32Array): void {
    this.target = cel;
  }

  private grow(): void {
    // Each canvas index is recorded at most once, so the cel size bounds the capacity.
    this.resize(Math.max(1, Math.min(this.records.length, this.target!.length)));
  }

  private resize(capacity: number): void {
    const records = new Uint32Array(capacity * 2);
    records.set(this.records.subarray(0, this.count * 2));
    this.records = records;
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
