import { bench, describe } from "vitest";
import { testEngine } from "../engine-fixtures";
import type { EditorEngine } from "../engine";
import { randomPixel, seededRandom } from "../test-random";

// The largest documents: the biggest canvas with four layers, and 32 layers at the most cells they allow.
const DOCUMENTS = [
  { side: 1024, layers: 4 },
  { side: 362, layers: 32 },
];

/** Every cel of the frame filled with random pixels, a quarter of them empty and a quarter opaque; the top layer current. */
function busyEngine(side: number, layers: number): EditorEngine {
  const engine = testEngine(1, layers, side, side);
  const random = seededRandom(side + layers);
  for (const cel of engine.document.frames[0].cels) for (let i = 0; i < cel.length; i++) cel[i] = randomPixel(random);
  engine.selectLayer(layers - 1);
  return engine;
}

const ROUND_32_BOTH_MIRRORS = { size: 32, tip: "circle", mirrorX: true, mirrorY: true } as const;
/** A half-transparent red, so every painted pixel is blended. */
const HALF_RED = 0xff000080;

for (const { side, layers } of DOCUMENTS) {
  describe(`pointer move of a size-32 round stroke with both mirrors, ${side}x${side}x${layers}`, () => {
    // The pointer circles the canvas, 12 pixels per move, within one long stroke.
    const engine = busyEngine(side, layers);
    const radius = side / 3;
    const at = (n: number) => ({
      x: Math.round(side / 2 + radius * Math.cos((n * 12) / radius)),
      y: Math.round(side / 2 + radius * Math.sin((n * 12) / radius)),
    });
    let step = 0;
    engine.beginStroke();
    bench("line over the previous 12 pixels", () => {
      const a = at(step);
      const b = at(++step);
      engine.line(a.x, a.y, b.x, b.y, HALF_RED, ROUND_32_BOTH_MIRRORS, "over");
    }, { time: 1500, warmupIterations: 20 });
  });
}

describe("previewShape of a filled ellipse over the whole 1024x1024 canvas, 4 layers", () => {
  const empty = testEngine(1, 4, 1024, 1024);
  empty.selectLayer(3);
  const busy = busyEngine(1024, 4);
  const corner = { x: 1023, y: 1023 };
  bench("layers empty", () => {
    empty.previewShape("ellipse", { x: 0, y: 0 }, corner, HALF_RED, true, {}, "over");
  }, { time: 1500, warmupIterations: 3 });
  bench("layers full of random pixels", () => {
    busy.previewShape("ellipse", { x: 0, y: 0 }, corner, HALF_RED, true, {}, "over");
  }, { time: 1500, warmupIterations: 3 });
});
