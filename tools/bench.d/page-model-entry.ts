// Page-model figures measured inside a browser engine: the worst composite
// and the project codec on the largest documents. Bundled by page-model.mjs.
import { compositeFrame } from "../../frontend/model/composite";
import { createFrame, createLayer, createProject, type BlendMode, type Project } from "../../frontend/model/document";
import { parseProject, parseProjectUtf8, serializeProject, serializeProjectUtf8 } from "../../frontend/model/project-format";
import { sortedTimes } from "./lib/timing";

function filled(width: number, height: number, layers: number, frames: number, modes: BlendMode[] = ["normal"]): Project {
  const doc = createProject(width, height);
  doc.layers = Array.from({ length: layers }, (_, i) => ({ ...createLayer(), opacity: 0.5, blendMode: modes[i % modes.length] }));
  doc.frames = Array.from({ length: frames }, () => createFrame(width, height, layers));
  let seed = 1;
  for (const frame of doc.frames) {
    for (const cel of frame.cels) {
      for (let i = 0; i < cel.length; i++) {
        seed = (Math.imul(seed, 1664525) + 1013904223) >>> 0;
        // Full-width values with alpha at least 128: longest text, no blending shortcut.
        cel[i] = (seed | 0x80000080) >>> 0;
      }
    }
  }
  return doc;
}

/** Best and median of `runs` timed calls, in milliseconds. */
function timed(runs: number, body: () => unknown): { bestMs: number; medianMs: number } {
  const times = sortedTimes(runs, body);
  const round = (ms: number) => Math.round(ms * 10) / 10;
  return { bestMs: round(times[0]), medianMs: round(times[Math.floor(times.length / 2)]) };
}

type Figures = Record<string, { bestMs: number; medianMs: number }>;

/** The figures as [name, figure] pairs, in the order measured. */
export function run(): [string, Figures[string]][] {
  const figures: Figures = {};
  const normal = filled(1024, 1024, 4, 1);
  const mixed = filled(1024, 1024, 4, 1, ["normal", "multiply", "screen", "add"]);
  // Baseline: the same four cels only copied into a fresh frame, memory traffic without blending.
  figures["baseline: 4 cels of 1024x1024 copied into a new frame"] = timed(15, () => {
    const frame = new Uint32Array(1024 * 1024);
    for (const cel of normal.frames[0].cels) frame.set(cel);
    return frame;
  });
  figures["composite 1024x1024, 4 half-transparent normal layers"] = timed(15, () => compositeFrame(normal, 0));
  figures["composite 1024x1024, 4 half-transparent layers, all modes"] = timed(15, () => compositeFrame(mixed, 0));
  for (const [shape, doc] of [["1024x1024x4x1", normal], ["32x32x32x128", filled(32, 32, 32, 128)]] as const) {
    const bytes = serializeProjectUtf8(doc);
    const text = serializeProject(doc);
    figures[`serialize bytes ${shape}`] = timed(5, () => serializeProjectUtf8(doc));
    figures[`serialize text ${shape}`] = timed(5, () => serializeProject(doc));
    figures[`parse bytes ${shape}`] = timed(5, () => parseProjectUtf8(bytes));
    figures[`parse text ${shape}`] = timed(5, () => parseProject(text));
  }
  return Object.entries(figures);
}
