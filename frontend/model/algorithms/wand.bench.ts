import { bench, describe } from "vitest";
import { lassoSelection } from "./lasso";
import { wandSelection } from "./wand";

const SIDE = 1024;
const options = { time: 1000, warmupIterations: 5 };

describe("magic wand, 1024x1024 checkerboard", () => {
  // One-pixel squares: the global answer is a masked box holding every other pixel.
  const checker = new Uint32Array(SIDE * SIDE).map((_, i) => (((i % SIDE) + Math.floor(i / SIDE)) % 2 === 0 ? 0xff0000ff : 0x0000ffff));
  const blank = new Uint32Array(SIDE * SIDE);
  bench("global, tolerance 0", () => {
    wandSelection(checker, SIDE, SIDE, 0, 0, false, 0);
  }, options);
  bench("global, tolerance 8", () => {
    wandSelection(checker, SIDE, SIDE, 0, 0, false, 8);
  }, options);
  bench("contiguous over a blank canvas", () => {
    wandSelection(blank, SIDE, SIDE, 512, 512, true, 0);
  }, options);
});

describe("lasso, 1024x1024", () => {
  // A wobbly closed outline of 4,096 points around the canvas centre.
  const points = Array.from({ length: 4096 }, (_, i) => {
    const angle = (i / 4096) * 2 * Math.PI;
    const radius = 400 + 80 * Math.sin(angle * 24);
    return { x: Math.round(512 + radius * Math.cos(angle)), y: Math.round(512 + radius * Math.sin(angle)) };
  });
  bench("4,096-point outline", () => {
    lassoSelection(points, SIDE, SIDE);
  }, options);
});
