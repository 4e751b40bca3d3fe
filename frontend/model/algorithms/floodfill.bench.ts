import { bench, describe } from "vitest";
import { fillIndices } from "./floodfill";

const SIDE = 1024;
const RED = 0xff0000ff;
const GREEN = 0x00ff00ff;

describe("fill indices, 1024x1024", () => {
  const blank = new Uint32Array(SIDE * SIDE);
  // Every other pixel red: the global fill takes half the canvas.
  const checker = new Uint32Array(SIDE * SIDE).map((_, i) => (((i % SIDE) + Math.floor(i / SIDE)) % 2 === 0 ? RED : 0));
  const box = { x: 100, y: 100, width: 800, height: 800 };
  const options = { time: 1000, warmupIterations: 5 };
  bench("global, whole blank canvas", () => {
    fillIndices(blank, SIDE, SIDE, 0, 0, GREEN, "global", null);
  }, options);
  bench("global, checkerboard half", () => {
    fillIndices(checker, SIDE, SIDE, 0, 0, GREEN, "global", null);
  }, options);
  bench("contiguous, whole blank canvas", () => {
    fillIndices(blank, SIDE, SIDE, 512, 512, GREEN, "contiguous", null);
  }, options);
  bench("contiguous with wrap inside an 800x800 selection", () => {
    fillIndices(blank, SIDE, SIDE, 512, 512, GREEN, "contiguous", box, true);
  }, options);
});
