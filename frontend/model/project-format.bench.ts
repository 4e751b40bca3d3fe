import { bench, describe } from "vitest";
import { createFrame, createLayer, createProject, type Project } from "./document";
import { parseProject, parseProjectUtf8, serializeProject, serializeProjectUtf8 } from "./project-format";
import { randomInt, seededRandom } from "./test-random";

// The largest documents, filled with full-width pixel values so the text is as long as it gets (about 46 MB).
function largest(width: number, height: number, layers: number, frames: number): Project {
  const random = seededRandom(3);
  const doc = createProject(width, height);
  doc.layers = Array.from({ length: layers }, () => createLayer());
  doc.frames = Array.from({ length: frames }, () => createFrame(width, height, layers));
  for (const frame of doc.frames) {
    for (const cel of frame.cels) for (let i = 0; i < cel.length; i++) cel[i] = 0x80000000 + randomInt(random, 0x80000000);
  }
  return doc;
}

const shapes = [
  ["1024x1024x4x1", largest(1024, 1024, 4, 1)],
  ["32x32x32x128", largest(32, 32, 32, 128)],
] as const;
const options = { time: 3000, iterations: 5, warmupIterations: 1 };

for (const [shape, doc] of shapes) {
  describe(`project text ${shape}`, () => {
    const text = serializeProject(doc);
    const bytes = serializeProjectUtf8(doc);
    bench("serialize to bytes", () => {
      serializeProjectUtf8(doc);
    }, options);
    bench("serialize to text", () => {
      serializeProject(doc);
    }, options);
    bench("parse bytes", () => {
      parseProjectUtf8(bytes);
    }, options);
    bench("parse text", () => {
      parseProject(text);
    }, options);
  });
}
