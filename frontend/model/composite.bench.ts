import { bench, describe } from "vitest";
import { compositeFrame } from "./composite";
import { createProject, newId, type BlendMode } from "./document";
import { randomPixel, seededRandom } from "./test-random";

// The worst frame: the largest canvas with four half-transparent layers, so no pixel takes a shortcut.
function worstFrame(modes: BlendMode[]) {
  const doc = createProject(1024, 1024);
  const random = seededRandom(1);
  doc.layers = modes.map((mode) => ({ id: newId(), name: "", visible: true, locked: false, opacity: 0.5, blendMode: mode }));
  doc.frames[0].cels = doc.layers.map(() => Uint32Array.from({ length: 1024 * 1024 }, () => (randomPixel(random) | 0x80) >>> 0));
  return doc;
}

describe("compositeFrame", () => {
  const normal = worstFrame(["normal", "normal", "normal", "normal"]);
  const mixed = worstFrame(["normal", "multiply", "screen", "add"]);
  const options = { time: 2000, warmupIterations: 3 };
  bench("1024x1024, 4 half-transparent normal layers", () => {
    compositeFrame(normal, 0);
  }, options);
  bench("1024x1024, 4 half-transparent layers in all four modes", () => {
    compositeFrame(mixed, 0);
  }, options);
});
