// The image import benchmarks' sheet and the detection figures measured in a
// browser engine; bundled by image-import.mjs.
import { detectSprites, type SpriteDetectOptions } from "../../frontend/import/sprite-detect";
import { sortedTimes } from "./lib/timing";

export const SHEET_WIDTH = 8192;
export const SHEET_HEIGHT = 512;
const COLUMNS = 50;
const ROWS = 10;

/**
 * The largest sheet an import takes (4,194,304 pixels): 500 sprites in ten
 * rows, each drawn in four parts (head, body, two feet) two pixels apart, so
 * detection labels 2,000 components and merges them into 500 with a gap of 2.
 */
export function spriteSheet(): Uint32Array {
  const pixels = new Uint32Array(SHEET_WIDTH * SHEET_HEIGHT);
  const cellWidth = Math.floor(SHEET_WIDTH / COLUMNS);
  const cellHeight = Math.floor(SHEET_HEIGHT / ROWS);
  let seed = 7;
  const fill = (x: number, y: number, width: number, height: number) => {
    for (let row = y; row < y + height; row++) {
      for (let column = x; column < x + width; column++) {
        seed = (Math.imul(seed, 1664525) + 1013904223) >>> 0;
        pixels[row * SHEET_WIDTH + column] = (seed | 0xff) >>> 0;
      }
    }
  };
  for (let i = 0; i < COLUMNS * ROWS; i++) {
    const x = (i % COLUMNS) * cellWidth + 4;
    const y = Math.floor(i / COLUMNS) * cellHeight + 2;
    const grow = i % 5;
    fill(x + 6, y, 12 + grow, 10);
    fill(x + 2, y + 12, 20 + grow, 16);
    fill(x + 2, y + 30, 6, 8 + (i % 3));
    fill(x + 16 + grow, y + 30, 6, 8);
  }
  return pixels;
}

export function detectOptions(gap: number): SpriteDetectOptions {
  return { background: "alpha", color: 0, tolerance: 0, alpha: 0, minArea: 2, gap, order: "row" };
}

export function run(): [string, { bestMs: number; medianMs: number; boxes: number | string }][] {
  const image = { name: "sheet", width: SHEET_WIDTH, height: SHEET_HEIGHT, pixels: spriteSheet() };
  const figure = (gap: number) => {
    let boxes: number | string = 0;
    const times = sortedTimes(7, () => {
      try {
        boxes = detectSprites(image, detectOptions(gap)).length;
      } catch (error) {
        boxes = (error as Error).message;
      }
    });
    const round = (ms: number) => Math.round(ms * 10) / 10;
    return { bestMs: round(times[0]), medianMs: round(times[Math.floor(times.length / 2)]), boxes };
  };
  return [
    ["detect 8192x512, 2,000 parts merged into 500 sprites (gap 2)", figure(2)],
    ["detect 8192x512, 2,000 separate parts (gap 0, refused after the scan)", figure(0)],
  ];
}
