import { bench, describe } from "vitest";
import { lineStamp } from "./brush";
import { shapeStamp } from "./shape";

// One pointer move feeds the rasteriser the segment from the previous position:
// about a dozen pixels for a brisk drag, 64 for a fling.
const ROUND_32_BOTH_MIRRORS = { size: 32, tip: "circle", mirrorX: true, mirrorY: true } as const;

for (const side of [1024, 362]) {
  describe(`pointer move, size-32 round brush, both mirrors, ${side}x${side}`, () => {
    let step = 0;
    bench("12-pixel segment", () => {
      const x = 40 + (step++ % 200);
      lineStamp({ x, y: 60 }, { x: x + 9, y: 68 }, side, side, ROUND_32_BOTH_MIRRORS);
    }, { time: 1000, warmupIterations: 20 });
    bench("64-pixel segment", () => {
      const x = 40 + (step++ % 200);
      lineStamp({ x, y: 60 }, { x: x + 64, y: 90 }, side, side, ROUND_32_BOTH_MIRRORS);
    }, { time: 1000, warmupIterations: 20 });
  });
}

describe("shape rasterisation, 1024x1024", () => {
  bench("filled ellipse over the whole canvas", () => {
    shapeStamp("ellipse", { x: 0, y: 0 }, { x: 1023, y: 1023 }, true, 1024, 1024);
  }, { time: 1000, warmupIterations: 3 });
  bench("filled ellipse across the tiled area, wrapping", () => {
    shapeStamp("ellipse", { x: -1024, y: -1024 }, { x: 2047, y: 2047 }, true, 1024, 1024, { wrap: true });
  }, { time: 1000, warmupIterations: 3 });
});
