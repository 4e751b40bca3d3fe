/**
 * Every way the editor composites a frame — on the page, in bands as the
 * composite workers blend it, and again within a range of a kept composite
 * after a stroke — gives, bit for bit, what the compositing loop gave before
 * composites were split into bands. `referenceComposite` below is
 * that loop, kept as it was on purpose: it is the yardstick, not a second
 * implementation to maintain.
 *
 * A sample is one pixel of one layer blended with that layer's opacity and
 * mode. COMPOSITE_SAMPLES sets how many run (the default keeps the suite
 * quick); the full comparison is
 *   COMPOSITE_SAMPLES=100000000 npx vitest run model/composite-reference.test.ts
 */
import { describe, expect, it } from "vitest";
import { blendedCels, compositeFrame, recompositeRange } from "./composite";
import { bandBounds, cutBand } from "./composite-bands";
import { createProject, newId, type BlendMode, type Project } from "./document";
import { runProjectCodecJob } from "./project-codec-job";
import { randomInt, randomPixel, seededRandom } from "./test-random";

// ---- the reference: the compositing loop as it was --------------------------

const REFERENCE_MODES: readonly BlendMode[] = ["normal", "multiply", "screen", "add"];

function referenceRound(x: number): number {
  return x < 0.5 ? 0 : (x + 0.5) | 0;
}

const REFERENCE_SATURATED_SUM = Float64Array.from({ length: 511 }, (_, sum) => Math.min(255, sum));

const REFERENCE_PRODUCTS = (() => {
  const table = new Float64Array(65536);
  for (let d = 0; d < 256; d++) {
    for (let s = 0; s < 256; s++) table[d * 256 + s] = (d * s) / 255;
  }
  return table;
})();

function referenceBlendCelInto(targetWords: Uint32Array, sourceWords: Uint32Array, opacity: number, mode: BlendMode): void {
  const target = new Int32Array(targetWords.buffer, targetWords.byteOffset, targetWords.length);
  const source = new Int32Array(sourceWords.buffer, sourceWords.byteOffset, sourceWords.length);
  const modeIndex = REFERENCE_MODES.indexOf(mode);
  const products = modeIndex === 1 || modeIndex === 2 ? REFERENCE_PRODUCTS : REFERENCE_SATURATED_SUM;
  const sourceAlpha = new Float64Array(256);
  const destinationAlpha = new Float64Array(256);
  for (let a = 0; a < 256; a++) {
    sourceAlpha[a] = (a / 255) * opacity;
    destinationAlpha[a] = a / 255;
  }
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
      red = referenceRound((sr * sa + dr * da * (1 - sa)) / outA);
      green = referenceRound((sg * sa + dg * da * (1 - sa)) / outA);
      blue = referenceRound((sb * sa + db * da * (1 - sa)) / outA);
    } else {
      const under = (1 - sa) * da;
      const over = (1 - da) * sa;
      const both = da * sa;
      let mr: number;
      let mg: number;
      let mb: number;
      if (modeIndex === 1) {
        mr = products[(dr << 8) | sr];
        mg = products[(dg << 8) | sg];
        mb = products[(db << 8) | sb];
      } else if (modeIndex === 2) {
        mr = dr + sr - products[(dr << 8) | sr];
        mg = dg + sg - products[(dg << 8) | sg];
        mb = db + sb - products[(db << 8) | sb];
      } else {
        mr = REFERENCE_SATURATED_SUM[dr + sr];
        mg = REFERENCE_SATURATED_SUM[dg + sg];
        mb = REFERENCE_SATURATED_SUM[db + sb];
      }
      red = referenceRound((under * dr + over * sr + both * mr) / outA);
      green = referenceRound((under * dg + over * sg + both * mg) / outA);
      blue = referenceRound((under * db + over * sb + both * mb) / outA);
    }
    target[i] = (red << 24) | (green << 16) | (blue << 8) | referenceRound(outA * 255);
  }
}

function referenceComposite(doc: Project, frameIndex: number): Uint32Array {
  const result = new Uint32Array(doc.width * doc.height);
  const cels = doc.frames[frameIndex].cels;
  doc.layers.forEach((layer, layerIndex) => {
    if (!layer.visible || layer.opacity === 0) return;
    referenceBlendCelInto(result, cels[layerIndex], layer.opacity, layer.blendMode ?? "normal");
  });
  return result;
}

// ---- random frames ----------------------------------------------------------

/** Opacities as layers have them: the edges, a half, and any value between. */
function randomOpacity(random: () => number): number {
  const pick = random();
  if (pick < 0.1) return 0;
  if (pick < 0.3) return 1;
  if (pick < 0.4) return 0.5;
  return random();
}

function randomFrame(random: () => number): Project {
  const width = 1 + randomInt(random, 48);
  const height = 1 + randomInt(random, 48);
  const doc = createProject(width, height);
  const layers = 1 + randomInt(random, 8);
  doc.layers = Array.from({ length: layers }, () => ({
    id: newId(),
    name: "",
    visible: random() < 0.9,
    locked: false,
    opacity: randomOpacity(random),
    // Absent counts as "normal".
    ...(random() < 0.2 ? {} : { blendMode: REFERENCE_MODES[randomInt(random, 4)] }),
  }));
  doc.frames[0].cels = doc.layers.map(() => {
    // Some cels mostly opaque, some mostly half-transparent, as drawings are.
    const opaque = random() < 0.3;
    return Uint32Array.from({ length: width * height }, () => {
      const pixel = randomPixel(random);
      return opaque && random() < 0.8 ? (pixel | 0xff) >>> 0 : pixel;
    });
  });
  return doc;
}

/** The frame blended band by band by the composite workers' own job, then joined. */
function compositeInBands(doc: Project, bands: number): Uint32Array {
  const frame = new Uint32Array(doc.width * doc.height);
  const cels = blendedCels(doc, 0);
  for (const [from, to] of bandBounds(doc.width, doc.height, bands)) {
    const { request } = cutBand(cels, from, to);
    frame.set(runProjectCodecJob(structuredClone(request)).result as Uint32Array, from);
  }
  return frame;
}

const SAMPLES = Number(process.env.COMPOSITE_SAMPLES ?? 5_000_000);

describe("composites match the compositing loop as it was, bit for bit", () => {
  it(`on ${SAMPLES.toExponential(0)} random pixel, layer, opacity and mode samples, on the page, in bands and within a range`, () => {
    const random = seededRandom(20260);
    let samples = 0;
    let frames = 0;
    while (samples < SAMPLES) {
      const doc = randomFrame(random);
      const expected = referenceComposite(doc, 0);
      const onPage = compositeFrame(doc, 0);
      const inBands = compositeInBands(doc, 1 + randomInt(random, 7));
      // A kept composite whose range went stale (scrambled here) and was blended again.
      const again = expected.slice();
      const from = randomInt(random, again.length);
      const to = from + randomInt(random, again.length - from + 1);
      for (let i = from; i < to; i++) again[i] = randomPixel(random);
      recompositeRange(doc, 0, again, from, to);
      // toEqual on every frame would cost more than the blending: compare, and show the first difference.
      const differs = (image: Uint32Array) => image.length !== expected.length || image.some((pixel, i) => pixel !== expected[i]);
      if (differs(onPage)) expect({ frames, onPage: Array.from(onPage) }).toEqual({ frames, onPage: Array.from(expected) });
      if (differs(inBands)) expect({ frames, inBands: Array.from(inBands) }).toEqual({ frames, inBands: Array.from(expected) });
      if (differs(again)) expect({ frames, from, to, again: Array.from(again) }).toEqual({ frames, from, to, again: Array.from(expected) });
      samples += doc.width * doc.height * doc.layers.length;
      frames++;
    }
    expect(samples).toBeGreaterThanOrEqual(SAMPLES);
  }, Math.max(60_000, SAMPLES / 10));
});
