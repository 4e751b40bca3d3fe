import { bench, describe } from "vitest";
import { testEngine } from "../engine-fixtures";

const SIDE = 1024;
const RED = 0xff0000ff;
const GREEN = 0x00ff00ff;

describe("engine fill, 1024x1024x4 layers", () => {
  const engine = testEngine(1, 4, SIDE, SIDE);
  let color = RED;
  const options = { time: 2000, warmupIterations: 3 };
  // The whole canvas painted and committed as one entry each time.
  bench("global fill of the whole canvas + endStroke", () => {
    color = color === RED ? GREEN : RED;
    engine.fill(0, 0, color, "global");
    engine.endStroke();
  }, options);
  bench("contiguous fill of the whole canvas + endStroke", () => {
    color = color === RED ? GREEN : RED;
    engine.fill(512, 512, color, "contiguous");
    engine.endStroke();
  }, options);
});

describe("engine magic wand, 1024x1024 checkerboard", () => {
  const engine = testEngine(1, 1, SIDE, SIDE);
  engine.pixels.forEach((_, i) => (engine.pixels[i] = ((i % SIDE) + Math.floor(i / SIDE)) % 2 === 0 ? RED : 0));
  const options = { time: 1000, warmupIterations: 3 };
  bench("selectWand global", () => {
    engine.selectWand(0, 0, false, 0);
  }, options);
  bench("selectWand global, added to the present selection", () => {
    engine.selectWand(1, 0, false, 0, "add");
  }, options);
});
