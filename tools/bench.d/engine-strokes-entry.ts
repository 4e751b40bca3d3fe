// Stroke recording at the largest cel, timed in plain node (bundled by
// engine-strokes.mjs, run with --expose-gc so the retained heap is measured
// after a full collection). Each case runs long enough for the history to
// fill its budget, so the figures include the steady state of a long session.
import { testEngine } from "../../frontend/model/engine-fixtures";
import type { EditorEngine } from "../../frontend/model/engine";
import { sortedTimes } from "./lib/timing";

const SIDE = 1024;
const RED = 0xff0000ff;
const GREEN = 0x00ff00ff;
const RUNS = 40;

/** Best, median and worst of `RUNS` timed calls after one untimed call, in milliseconds. */
function timed(body: () => unknown): string {
  const times = sortedTimes(RUNS, body);
  const ms = (value: number) => value.toFixed(1);
  return `best ${ms(times[0])} ms, median ${ms(times[RUNS >> 1])} ms, worst ${ms(times[RUNS - 1])} ms`;
}

function heapBytes(): number {
  // Twice: array buffers are swept in the background and counted as freed only by the next collection.
  for (let i = 0; i < 2; i++) (globalThis as { gc?: () => void }).gc?.();
  const usage = process.memoryUsage();
  return usage.heapUsed + usage.arrayBuffers;
}

function fullCelStroke(engine: EditorEngine, color: number): void {
  engine.beginStroke();
  for (let y = 0; y < SIDE; y++) for (let x = 0; x < SIDE; x++) engine.setPixel(x, y, color);
  engine.endStroke();
}

export function run(): Record<string, string> {
  const figures: Record<string, string> = {};
  const probe = testEngine(1, 1, SIDE, SIDE);
  const start = heapBytes();
  fullCelStroke(probe, RED);
  figures["retained after one full-cel stroke"] = `${((heapBytes() - start) / 2 ** 20).toFixed(1)} MiB`;

  const stroked = testEngine(1, 1, SIDE, SIDE);
  let value = 1;
  figures["full-cel setPixel stroke + endStroke"] = timed(() => fullCelStroke(stroked, value++));

  const filled = testEngine(1, 4, SIDE, SIDE);
  let color = RED;
  figures["global fill of the whole canvas + endStroke, 4 layers"] = timed(() => {
    color = color === RED ? GREEN : RED;
    filled.fill(0, 0, color, "global");
    filled.endStroke();
  });

  const shaped = testEngine(1, 4, SIDE, SIDE);
  figures["shape: filled ellipse over the whole canvas, committed"] = timed(() => {
    shaped.shape("ellipse", { x: 0, y: 0 }, { x: SIDE - 1, y: SIDE - 1 }, value++, true);
  });
  return figures;
}
