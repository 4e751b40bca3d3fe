import { describe, expect, it } from "vitest";
import { PendingPixels, PixelPerfectStroke, type PixelPerfectBrush, type StrokePoint } from "./stroke";
import { randomInt, randomPixel, seededRandom } from "./test-random";

describe("pending pixels", () => {
  it("keeps the first before, the last after, insertion order and the changed count", () => {
    const cel = new Uint32Array(16);
    const pending = new PendingPixels();
    const write = (index: number, value: number) => {
      pending.record(cel, index, cel[index], value);
      cel[index] = value;
    };
    write(9, 1);
    write(2, 5);
    write(9, 2);
    expect([pending.size, pending.changedCount]).toEqual([2, 2]);
    write(9, 0);
    expect(pending.changedCount).toBe(1);
    expect(pending.get(9)).toEqual({ index: 9, before: 0, after: 0 });
    expect([pending.baseValue(2, 5), pending.baseValue(3, 7)]).toEqual([0, 7]);
    write(9, 4);
    expect([...pending.changedTriples()]).toEqual([9, 0, 4, 2, 0, 5]);
    pending.restoreBefore();
    expect(cel.every((pixel) => pixel === 0)).toBe(true);
    pending.clear();
    expect([pending.size, pending.has(9), pending.cel]).toEqual([0, false, null]);
  });

  it("grows to a whole cel and starts empty again after clearing", () => {
    const cel = new Uint32Array(300 * 300);
    const pending = new PendingPixels();
    for (let i = 0; i < cel.length; i++) {
      pending.record(cel, i, 0, i + 1);
      cel[i] = i + 1;
    }
    expect([pending.size, pending.changedCount, pending.changedTriples().length]).toEqual([cel.length, cel.length, 3 * cel.length]);
    pending.clear();
    pending.record(cel, 17, 0, 1);
    expect([pending.size, pending.get(17)?.before, pending.has(18)]).toEqual([1, 0, false]);
  });
});

describe("painting many indices at once", () => {
  /** What the engine does per index: paint from the value before the stroke, record, write. */
  function onePerIndex(pending: PendingPixels, cel: Uint32Array, indices: Int32Array, paint: (before: number) => number): void {
    for (const index of indices) {
      const value = paint(pending.baseValue(index, cel[index])) >>> 0;
      if (cel[index] === value) continue;
      pending.record(cel, index, cel[index], value);
      cel[index] = value;
    }
  }
  const state = (pending: PendingPixels, cel: Uint32Array) => ({
    cel: [...cel],
    size: pending.size,
    changed: pending.changedCount,
    attached: pending.cel === cel,
    triples: [...pending.changedTriples()],
  });
  /** One of three paints: of one colour, one that depends on the value before, one that may leave it. */
  const paintFor = (seed: number, colour: number) =>
    [() => colour, (before: number) => ((before & 0xff) === 0 ? colour : before), (before: number) => (before ^ 0x80000000) >>> 0][seed % 3];

  // Random cels (many values above 2^31), strokes already holding some of the pixels, repeated indices,
  // paints that depend on the value before, and paints that leave pixels as they are.
  it.each([1, 2, 3, 4, 5, 6, 7, 8])("leaves the same cel, records and counts as painting one index at a time (seed %i)", (seed) => {
    const random = seededRandom(seed);
    const cel = Uint32Array.from({ length: 64 }, () => (random() < 0.5 ? randomPixel(random) : 0xff0000ff));
    const earlier = Int32Array.from({ length: randomInt(random, 20) }, () => randomInt(random, 64));
    const indices = Int32Array.from({ length: randomInt(random, 80) }, () => randomInt(random, 64));
    const paint = paintFor(seed, randomPixel(random));
    const results = [true, false].map((bulk) => {
      const copy = cel.slice();
      const pending = new PendingPixels();
      onePerIndex(pending, copy, earlier, () => 0x12345678);
      if (bulk) pending.paintIndices(copy, indices, paint);
      else onePerIndex(pending, copy, indices, paint);
      return state(pending, copy);
    });
    expect(results[0]).toEqual(results[1]);
  });

  // A fill's indices come once each into an empty stroke; a stroke may still go on after them
  // (more indices, single pixels, questions about what it holds) and a next stroke follows it.
  it.each([1, 2, 3, 4, 5, 6])("paints indices promised distinct as one index at a time would, and the stroke goes on from there (seed %i)", (seed) => {
    const random = seededRandom(seed);
    const cel = Uint32Array.from({ length: 64 }, () => (random() < 0.5 ? randomPixel(random) : 0xff0000ff));
    const paint = paintFor(seed, randomPixel(random));
    const order = Int32Array.from({ length: 64 }, (_, i) => i).sort(() => random() - 0.5);
    const distinct = order.subarray(0, randomInt(random, 64));
    const more = Int32Array.from({ length: randomInt(random, 40) }, () => randomInt(random, 64));
    const single = randomInt(random, 64);
    const results = [true, false].map((bulk) => {
      const copy = cel.slice();
      const pending = new PendingPixels();
      if (bulk) pending.paintIndices(copy, distinct, paint, true);
      else onePerIndex(pending, copy, distinct, paint);
      const afterFill = state(pending, copy);
      const asked = [pending.has(single), pending.get(single), pending.baseValue(single, copy[single])];
      if (bulk && seed % 2 === 0) pending.paintIndices(copy, more, () => 0x12345678);
      else onePerIndex(pending, copy, more, () => 0x12345678);
      const goneOn = state(pending, copy);
      pending.clear();
      onePerIndex(pending, copy, Int32Array.of(single), () => 0x01020304);
      return { afterFill, asked, goneOn, next: [pending.size, pending.has(distinct[0] ?? -1) && distinct[0] !== single] };
    });
    expect(results[0]).toEqual(results[1]);
  });

  it("stays unattached when no pixel changes", () => {
    const cel = new Uint32Array([0xff0000ff, 0xff0000ff]);
    const pending = new PendingPixels();
    pending.paintIndices(cel, new Int32Array([0, 1]), () => 0xff0000ff);
    expect([pending.size, pending.cel]).toEqual([0, null]);
  });
});

describe("pending pixels kept between strokes", () => {
  /** Records `value` at every index as the engine does: the present value goes in, then the cel is written. */
  function paint(pending: PendingPixels, cel: Uint32Array, indices: number[], value: number): void {
    for (const index of indices) {
      if (cel[index] === value) continue;
      pending.record(cel, index, cel[index], value);
      cel[index] = value;
    }
  }
  const range = (from: number, to: number) => Array.from({ length: to - from }, (_, i) => from + i);

  // A stroke over most of the cel is forgotten by clearing the whole index map, a small one through its own indices.
  const previous = [
    { name: "most of the cel", indices: range(0, 60) },
    { name: "a few pixels", indices: [3, 40, 9] },
  ];
  it.each(previous)("a stroke after one over $name knows only its own pixels", ({ indices }) => {
    const cel = new Uint32Array(64);
    const pending = new PendingPixels();
    paint(pending, cel, indices, 7);
    pending.clear();
    paint(pending, cel, [40, 41], 8);
    expect([pending.size, pending.changedCount, pending.has(3), pending.get(9), pending.baseValue(3, cel[3])]).toEqual([
      2, 2, false, undefined, 7,
    ]);
    expect([...pending.changedTriples()]).toEqual([40, 7, 8, 41, cel.length > 41 && indices.includes(41) ? 7 : 0, 8]);
    pending.restoreBefore();
    expect([cel[40], cel[41], cel[3]]).toEqual([7, indices.includes(41) ? 7 : 0, 7]);
  });

  it("an entry array handed back is reused for a stroke of about its size and holds only that stroke", () => {
    const cel = new Uint32Array(256 * 256);
    const n = cel.length;
    const pending = new PendingPixels();
    paint(pending, cel, range(0, n), 1);
    const first = pending.changedTriples();
    pending.clear();
    pending.recycle(first);

    // Half the cel: far shorter than the handed-back array, so it gets a new one.
    paint(pending, cel, range(0, n / 2), 2);
    const half = pending.changedTriples();
    pending.clear();
    expect([half.buffer === first.buffer, half.length]).toEqual([false, (3 * n) / 2]);

    paint(pending, cel, range(100, n), 3);
    const reused = pending.changedTriples();
    expect([reused.buffer === first.buffer, reused.length]).toEqual([true, 3 * (n - 100)]);
    const expected = new Uint32Array(3 * (n - 100));
    for (let i = 100; i < n; i++) expected.set([i, i < n / 2 ? 2 : 1, 3], 3 * (i - 100));
    expect(reused.every((value, k) => value === expected[k])).toBe(true);
  });

  it("the cel decides what the entry holds when a write bypassed the records", () => {
    const cel = new Uint32Array(16);
    const pending = new PendingPixels();
    paint(pending, cel, [1, 2], 5);
    cel[1] = 0;
    expect([...pending.changedTriples()]).toEqual([2, 0, 5]);
  });
});

describe("pixel-perfect stroke", () => {
  /** Appends the points and answers the covered pixels as "x,y" texts. */
  function draw(points: StrokePoint[], brush: PixelPerfectBrush = {}, width = 8, height = 8): string[] {
    const stroke = new PixelPerfectStroke(width, height, brush);
    const covered = new Map<number, boolean>();
    for (const point of points) for (const [index, on] of stroke.append(point)) covered.set(index, on);
    return [...covered]
      .filter(([, on]) => on)
      .map(([index]) => `${index % width},${Math.floor(index / width)}`)
      .sort();
  }

  const cases: { name: string; points: StrokePoint[]; brush?: PixelPerfectBrush; covered: string[] }[] = [
    {
      name: "an L-shaped corner is taken back",
      points: [{ x: 0, y: 0 }, { x: 1, y: 0 }, { x: 1, y: 1 }],
      covered: ["0,0", "1,1"],
    },
    {
      name: "right then down through a jump keeps the straight pixels and drops the corner",
      points: [{ x: 0, y: 0 }, { x: 3, y: 0 }, { x: 3, y: 2 }],
      covered: ["0,0", "1,0", "2,0", "3,1", "3,2"],
    },
    {
      name: "a straight line paints every pixel",
      points: [{ x: 0, y: 2 }, { x: 4, y: 2 }],
      covered: ["0,2", "1,2", "2,2", "3,2", "4,2"],
    },
    {
      name: "a repeated point is stamped once",
      points: [{ x: 2, y: 2 }, { x: 2, y: 2 }],
      covered: ["2,2"],
    },
    {
      name: "mirroring paints the mirror image",
      points: [{ x: 1, y: 1 }],
      brush: { mirrorX: true, mirrorY: true },
      covered: ["1,1", "1,6", "6,1", "6,6"],
    },
    {
      name: "wrapping folds points outside the canvas back in",
      points: [{ x: -1, y: 9 }],
      brush: { wrap: true },
      covered: ["7,1"],
    },
  ];
  it.each(cases)("$name", ({ points, brush, covered }) => {
    expect(draw(points, brush)).toEqual(covered);
  });

  it("the kept selection limits the stamp and is a copy", () => {
    const selection = { x: 0, y: 0, width: 2, height: 1, mask: new Uint8Array([1, 0]) };
    const stroke = new PixelPerfectStroke(4, 4, {}, selection);
    selection.mask[1] = 1;
    expect([...stroke.append({ x: 0, y: 0 }).keys()]).toEqual([0]);
    expect([...stroke.append({ x: 1, y: 0 }).keys()]).toEqual([]);
  });

  const refusals: { name: string; make: () => unknown; error: string }[] = [
    { name: "a size-2 brush", make: () => new PixelPerfectStroke(8, 8, { size: 2 }), error: "Pixel-perfect requires a solid 1px brush" },
    { name: "a dithered brush", make: () => new PixelPerfectStroke(8, 8, { dither: "sparse" }), error: "Pixel-perfect requires a solid 1px brush" },
    { name: "a size-33 brush", make: () => new PixelPerfectStroke(8, 8, { size: 33 }), error: "Invalid brush" },
    { name: "a wrap that is no boolean", make: () => new PixelPerfectStroke(8, 8, { wrap: "yes" as never }), error: "Invalid wrap mode" },
    { name: "a canvas wider than 1024", make: () => new PixelPerfectStroke(1025, 8), error: "Invalid paint dimensions" },
    { name: "a point outside the canvas", make: () => new PixelPerfectStroke(8, 8).append({ x: 8, y: 0 }), error: "Invalid stroke point" },
    { name: "a fractional point", make: () => new PixelPerfectStroke(8, 8).append({ x: 1.5, y: 0 }), error: "Invalid stroke point" },
    {
      name: "a wrapping point beyond the tiled surface",
      make: () => new PixelPerfectStroke(8, 8, { wrap: true }).append({ x: 16, y: 0 }),
      error: "Invalid stroke point",
    },
  ];
  it.each(refusals)("refuses $name", ({ make, error }) => {
    expect(make).toThrow(error);
  });
});
