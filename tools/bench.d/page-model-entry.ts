// Page-model figures measured inside a browser engine: the worst composite
// and the project codec on the largest documents. Bundled by page-model.mjs.
import { compositeFrame } from "../../frontend/model/composite";
import { CompositeWorkers, compositeWorkerCount, poolCompositor } from "../../frontend/model/composite-workers";
import { createFrame, createLayer, createProject, type BlendMode, type Project } from "../../frontend/model/document";
import { EditorEngine } from "../../frontend/model/engine";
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

/** Best and median of times in milliseconds. */
function summary(times: number[]): { bestMs: number; medianMs: number } {
  const sorted = times.slice().sort((a, b) => a - b);
  const round = (ms: number) => Math.round(ms * 10) / 10;
  return { bestMs: round(sorted[0]), medianMs: round(sorted[Math.floor(sorted.length / 2)]) };
}

/** Best and median of `runs` timed calls, in milliseconds. */
function timed(runs: number, body: () => unknown): { bestMs: number; medianMs: number } {
  return summary(sortedTimes(runs, body));
}

type Figures = Record<string, { bestMs: number; medianMs: number }>;

/**
 * The editor's own path for a large composite: the engine hands it to its
 * workers and tells when it is cached. Timed from the request to the cached
 * pixels, alternating with today's compositeFrame on the page, so both see
 * the same load. `workerUrl` is the shipped worker the editor starts.
 */
async function workerComposites(figures: Figures, doc: Project, workerUrl: string, label: string): Promise<void> {
  const engine = new EditorEngine(doc);
  const pool = new CompositeWorkers(() => new Worker(workerUrl, { type: "module" }), compositeWorkerCount(navigator.hardwareConcurrency));
  engine.backgroundCompositor = poolCompositor(pool);
  const frameId = doc.frames[0].id;
  const cached = () =>
    new Promise<Uint32Array>((resolve, reject) => {
      const stop = engine.subscribeComposites(() => {
        const image = engine.composites.get(frameId);
        if (image) resolve(image);
        else if (!pool.usable) reject(new Error("the composite workers failed"));
        else return;
        stop();
      });
    });
  const request = () => {
    engine.invalidate();
    const image = engine.compositeAtHand(frameId);
    return image ? Promise.resolve(image) : cached();
  };
  // The first request starts the workers and is made on the page; wait until they have started.
  await request();
  while (!pool.ready) {
    if (!pool.usable) throw new Error("the composite workers did not start");
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
  const reference = compositeFrame(doc, 0);
  const image = await request();
  if (image.length !== reference.length || image.some((pixel, i) => pixel !== reference[i])) throw new Error("the workers' composite differs");
  const onPage: number[] = [];
  const inWorkers: number[] = [];
  for (let i = 0; i < 15; i++) {
    let start = performance.now();
    compositeFrame(doc, 0);
    onPage.push(performance.now() - start);
    start = performance.now();
    await request();
    inWorkers.push(performance.now() - start);
  }
  pool.dispose();
  figures[`  baseline, alternating: today's compositeFrame on the page, ${label}`] = summary(onPage);
  figures[`the editor's composite in ${pool.count} workers, request to cached pixels, ${label}`] = summary(inWorkers);
}

/** The figures as [name, figure] pairs, in the order measured; with `workerUrl`, the editor's worker path too. */
export async function run(workerUrl?: string): Promise<[string, Figures[string]][]> {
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
  if (workerUrl) {
    await workerComposites(figures, normal, workerUrl, "4 half-transparent normal layers");
    await workerComposites(figures, mixed, workerUrl, "4 half-transparent layers, all modes");
  }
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
