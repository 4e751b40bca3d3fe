/**
 * Small documents for engine tests and benchmarks, with readable ids
 * ("f0", "f1", … for frames, "l0", "l1", … for layers) so that expectations
 * can name frames and layers.
 */
import { createCel, type Project } from "./document";
import { EditorEngine } from "./engine";

export function testProject(frames = 1, layers = 1, width = 4, height = 4): Project {
  return {
    format: "kadro",
    version: 5,
    name: "Test",
    width,
    height,
    layers: Array.from({ length: layers }, (_, i) => ({
      id: `l${i}`,
      name: `layer ${i}`,
      visible: true,
      locked: false,
      opacity: 1,
    })),
    frames: Array.from({ length: frames }, (_, i) => ({
      id: `f${i}`,
      durationMs: 100,
      cels: Array.from({ length: layers }, () => createCel(width, height)),
    })),
  };
}

/** An engine on `testProject`, with frame 0 and layer 0 current as after construction. */
export function testEngine(frames = 1, layers = 1, width = 4, height = 4): EditorEngine {
  return new EditorEngine(testProject(frames, layers, width, height));
}

/** Ids of the document's frames in order. */
export function frameIds(engine: EditorEngine): string[] {
  return engine.document.frames.map((frame) => frame.id);
}

/** Ids of the document's layers, bottom first. */
export function layerIds(engine: EditorEngine): string[] {
  return engine.document.layers.map((layer) => layer.id);
}

/** Ids of the selected frames in document order. */
export function selectedIds(engine: EditorEngine): string[] {
  return engine.selectedFrameIndices.map((index) => engine.document.frames[index].id);
}

/** Commits `count` cheap entries (one pixel each) on frame 0, layer 0. */
export function commitEdits(engine: EditorEngine, count: number): void {
  for (let i = 0; i < count; i++) {
    const cel = engine.pixels;
    engine.setPixel(0, 0, (cel[0] + 1) >>> 0);
    engine.endStroke();
  }
}
