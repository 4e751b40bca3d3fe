import { bench, describe } from "vitest";
import { randomPixel, seededRandom } from "../model/test-random";
import { extractPalette } from "./palette-extract";

// The largest input: an imported image or frame of 4,194,304 pixels.
const PIXELS = 4 * 1024 * 1024;
const random = seededRandom(15);
/** Photo-like: millions of colours, so the exact pass stops at 4,097 and the buckets take over. */
const photo = Uint32Array.from({ length: PIXELS }, () => (randomPixel(random) | 0xff) >>> 0);
/** Pixel art: exactly 4,096 colours, the most the exact count keeps. */
const art = Uint32Array.from({ length: PIXELS }, (_, i) => ((((i * 2654435761) >>> 20) << 8) | 0xff) >>> 0);

describe("extractPalette over 4,194,304 pixels", () => {
  const options = { time: 2000, warmupIterations: 2 };
  bench("baseline: one pass reading every pixel's alpha", () => {
    let visible = 0;
    for (let i = 0; i < photo.length; i++) if ((photo[i] & 0xff) !== 0) visible++;
    if (visible < 0) throw new Error("unreachable");
  }, options);
  bench("4,096 colours, counted exactly", () => {
    extractPalette(art, 256);
  }, options);
  bench("millions of colours, quantised", () => {
    extractPalette(photo, 256);
  }, options);
});
