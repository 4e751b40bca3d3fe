/**
 * Mixing one pixel over another in the four layer blend modes.
 *
 * The arithmetic is fixed to the bit: double precision on channel values
 * 0..255 and alpha fractions 0..1, rounded to the nearest integer with halves
 * up. `blendPixel` is the reference formula; `blendCelInto` is the loop that
 * compositing runs, with the same expressions evaluated in the same order plus
 * shortcuts whose results equal the formula's (a randomized test holds them
 * to it).
 */

import type { BlendMode, Cel, Pixel } from "./document";

/** The layer blend modes, in the order the layers panel offers them. */
export const BLEND_MODES: readonly BlendMode[] = ["normal", "multiply", "screen", "add"];

export function isBlendMode(value: unknown): value is BlendMode {
  return typeof value === "string" && (BLEND_MODES as readonly string[]).includes(value);
}

function mixedValue(mode: BlendMode, d: number, s: number): number {
  switch (mode) {
    case "multiply":
      return (d * s) / 255;
    case "screen":
      return d + s - (d * s) / 255;
    default:
      return Math.min(255, d + s);
  }
}

function blendChannel(mode: BlendMode, d: number, s: number, sa: number, da: number, outA: number): number {
  if (mode === "normal") return Math.round((s * sa + d * da * (1 - sa)) / outA);
  const b = mixedValue(mode, d, s);
  return Math.round(((1 - sa) * da * d + (1 - da) * sa * s + da * sa * b) / outA);
}

/** The source pixel drawn over the destination with an opacity 0..1 in a blend mode. */
export function blendPixel(destination: Pixel, source: Pixel, opacity = 1, mode: string = "normal"): Pixel {
  if (!isBlendMode(mode)) throw new Error("Invalid blend mode");
  const sa = ((source & 0xff) / 255) * opacity;
  const da = (destination & 0xff) / 255;
  const outA = sa + da * (1 - sa);
  if (outA === 0) return 0;
  const red = blendChannel(mode, destination >>> 24, source >>> 24, sa, da, outA);
  const green = blendChannel(mode, (destination >>> 16) & 0xff, (source >>> 16) & 0xff, sa, da, outA);
  const blue = blendChannel(mode, (destination >>> 8) & 0xff, (source >>> 8) & 0xff, sa, da, outA);
  const alpha = Math.round(outA * 255);
  return ((red << 24) | (green << 16) | (blue << 8) | alpha) >>> 0;
}

/**
 * Rounds a non-negative value below 2^31 to the nearest integer, halves up:
 * the same result as Math.round, which this engine runs several times slower.
 * fl(x + 0.5) can only reach the next integer wrongly below 0.5 (at
 * 0.49999999999999994), hence the guard.
 */
function roundHalfUp(x: number): number {
  return x < 0.5 ? 0 : (x + 0.5) | 0;
}

/**
 * min(255, d + s) for every sum of two channels. A lookup of a double runs
 * about twice as fast in the blend loop as a comparison or Math.min on integers.
 */
const SATURATED_SUM = Float64Array.from({ length: 511 }, (_, sum) => Math.min(255, sum));

const MULTIPLY = 1;
const SCREEN = 2;

/**
 * (d * s) / 255 for every pair of channels, at d * 256 + s: the same double
 * the expression gives, looked up instead of divided (the division dominated
 * the multiply and screen loops). Built on first use.
 */
let channelProducts: Float64Array | null = null;
function productTable(): Float64Array {
  if (channelProducts === null) {
    channelProducts = new Float64Array(65536);
    for (let d = 0; d < 256; d++) {
      for (let s = 0; s < 256; s++) channelProducts[d * 256 + s] = (d * s) / 255;
    }
  }
  return channelProducts;
}

/**
 * Blends every non-empty pixel of `source` over the pixel at the same index
 * of `target`, in place. Both arrays hold the same number of pixels.
 */
export function blendCelInto(targetWords: Uint32Array, sourceWords: Cel, opacity: number, mode: BlendMode): void {
  // The loop reads and writes the pixels as signed words. JavaScriptCore
  // keeps a Uint32Array element above 2^31 (every pixel with red 128 or more)
  // as a double, and a loop over them ran about twice as slow; the bit
  // operations below give the same bits on either.
  const target = new Int32Array(targetWords.buffer, targetWords.byteOffset, targetWords.length);
  const source = new Int32Array(sourceWords.buffer, sourceWords.byteOffset, sourceWords.length);
  const modeIndex = BLEND_MODES.indexOf(mode);
  const products = modeIndex === MULTIPLY || modeIndex === SCREEN ? productTable() : SATURATED_SUM;
  // The source and destination alpha fractions take only 256 values each.
  const sourceAlpha = new Float64Array(256);
  const destinationAlpha = new Float64Array(256);
  for (let a = 0; a < 256; a++) {
    sourceAlpha[a] = (a / 255) * opacity;
    destinationAlpha[a] = a / 255;
  }
  // At full opacity over an empty pixel every mode gives the source back, and
  // an opaque "normal" source replaces what is under it.
  const sourceOverEmpty = opacity === 1;
  const opaqueReplaces = opacity === 1 && modeIndex === 0;
  const count = source.length;
  for (let i = 0; i < count; i++) {
    const src = source[i];
    const srcAlpha = src & 0xff;
    if (srcAlpha === 0) continue;
    const dst = target[i];
    const dstAlpha = dst & 0xff;
    if ((sourceOverEmpty && dstAlpha === 0) || (opaqueReplaces && srcAlpha === 255)) {
      target[i] = src;
      continue;
    }
    const sa = sourceAlpha[srcAlpha];
    const da = destinationAlpha[dstAlpha];
    const outA = sa + da * (1 - sa);
    if (outA === 0) {
      target[i] = 0;
      continue;
    }
    const sr = src >>> 24;
    const sg = (src >>> 16) & 0xff;
    const sb = (src >>> 8) & 0xff;
    const dr = dst >>> 24;
    const dg = (dst >>> 16) & 0xff;
    const db = (dst >>> 8) & 0xff;
    let red: number;
    let green: number;
    let blue: number;
    if (modeIndex === 0) {
      // d * da * (1 - sa) associates as (d * da) * (1 - sa); hoisting da * (1 - sa) would change bits.
      red = roundHalfUp((sr * sa + dr * da * (1 - sa)) / outA);
      green = roundHalfUp((sg * sa + dg * da * (1 - sa)) / outA);
      blue = roundHalfUp((sb * sa + db * da * (1 - sa)) / outA);
    } else {
      const under = (1 - sa) * da;
      const over = (1 - da) * sa;
      const both = da * sa;
      let mr: number;
      let mg: number;
      let mb: number;
      if (modeIndex === MULTIPLY) {
        mr = products[(dr << 8) | sr];
        mg = products[(dg << 8) | sg];
        mb = products[(db << 8) | sb];
      } else if (modeIndex === SCREEN) {
        mr = dr + sr - products[(dr << 8) | sr];
        mg = dg + sg - products[(dg << 8) | sg];
        mb = db + sb - products[(db << 8) | sb];
      } else {
        mr = SATURATED_SUM[dr + sr];
        mg = SATURATED_SUM[dg + sg];
        mb = SATURATED_SUM[db + sb];
      }
      red = roundHalfUp((under * dr + over * sr + both * mr) / outA);
      green = roundHalfUp((under * dg + over * sg + both * mg) / outA);
      blue = roundHalfUp((under * db + over * sb + both * mb) / outA);
    }
    target[i] = (red << 24) | (green << 16) | (blue << 8) | roundHalfUp(outA * 255);
  }
}
