import { bench, describe } from "vitest";
import { testEngine } from "./engine-fixtures";
import type { EditorEngine } from "./engine";

const SIDE = 1024;

/** A stroke over every pixel of a 1024x1024 cel, as a fill paints it, then its history entry. */
function fillStroke(engine: EditorEngine, color: number, checked: boolean): void {
  engine.beginStroke();
  if (checked) {
    for (let y = 0; y < SIDE; y++) for (let x = 0; x < SIDE; x++) engine.setPixel(x, y, color);
  } else {
    for (let i = 0; i < SIDE * SIDE; i++) engine.writeStrokePixel(i, color);
  }
  engine.endStroke();
}

/** Heap and array-buffer bytes in use, after a full collection when the runtime exposes one (node --expose-gc). */
function heapBytes(): number {
  (globalThis as { gc?: () => void }).gc?.();
  const usage = process.memoryUsage();
  return usage.heapUsed + usage.arrayBuffers;
}

describe("stroke over a whole 1024x1024 cel", () => {
  // What one such stroke keeps alive: its history entry plus the pending index map.
  const probe = testEngine(1, 1, SIDE, SIDE);
  const start = heapBytes();
  fillStroke(probe, 0xff0000ff, true);
  console.log(`retained after one full-cel stroke: ${((heapBytes() - start) / 2 ** 20).toFixed(1)} MiB`);

  const checked = testEngine(1, 1, SIDE, SIDE);
  const unchecked = testEngine(1, 1, SIDE, SIDE);
  let color = 1;
  bench("setPixel per pixel + endStroke", () => fillStroke(checked, color++, true), { time: 2000 });
  bench("writeStrokePixel per index + endStroke", () => fillStroke(unchecked, color++, false), { time: 2000 });
});

describe("shape committed over the whole 1024x1024 canvas", () => {
  const engine = testEngine(1, 4, SIDE, SIDE);
  let color = 1;
  bench("filled ellipse + its history entry", () => {
    engine.shape("ellipse", { x: 0, y: 0 }, { x: SIDE - 1, y: SIDE - 1 }, color++, true);
  }, { time: 2000, warmupIterations: 3 });
});

describe("structural snapshot on 1024x1024, 3 layers to 4", () => {
  const engine = testEngine(1, 3, SIDE, SIDE);
  // Each case is a pair that returns the document to where it started, so the runs repeat.
  bench("addLayer + undo", () => {
    engine.addLayer();
    engine.undo();
  }, { time: 2000 });
  bench("redo + undo", () => {
    engine.redo();
    engine.undo();
  }, { time: 2000 });
});
