/**
 * The image of a frame (its visible layers blended bottom to top) and the
 * sprite sheet of all frames. The canvas, the preview, the exports and every
 * worker that composites call these, so one frame looks the same everywhere.
 */

import { blendCelInto } from "./blend";
import { MAX_DOCUMENT_PIXELS, type BlendMode, type Cel, type Project } from "./document";

/** A sheet is refused beyond these: they bound its pixels to 32 MiB. */
const MAX_SHEET_FRAMES = 254;
const MAX_SHEET_SIDE = 65536;
const MAX_SHEET_PIXELS = 2 * MAX_DOCUMENT_PIXELS;

export interface Spritesheet {
  name: string;
  width: number;
  height: number;
  pixels: Uint32Array;
}

/** A cel as a composite blends it: its pixels, its layer's opacity and blend mode. */
export interface BlendedCel {
  pixels: Cel;
  opacity: number;
  mode: BlendMode;
}

/** The cels of a frame that its composite blends, bottom to top: visible layers with non-zero opacity. */
export function blendedCels(doc: Project, frameIndex: number): BlendedCel[] {
  const cels = doc.frames[frameIndex].cels;
  return doc.layers.flatMap((layer, layerIndex) =>
    layer.visible && layer.opacity !== 0 ? [{ pixels: cels[layerIndex], opacity: layer.opacity, mode: layer.blendMode ?? "normal" }] : [],
  );
}

/** Blends the cels, in order, over the pixels of `target` at the same indices. */
export function blendCels(target: Uint32Array, cels: readonly BlendedCel[]): Uint32Array {
  for (const cel of cels) blendCelInto(target, cel.pixels, cel.opacity, cel.mode);
  return target;
}

/**
 * A new array of width x height pixels: the frame's visible layers with
 * non-zero opacity blended in layer order over empty pixels. The frame index
 * must be valid.
 */
export function compositeFrame(doc: Project, frameIndex: number): Uint32Array {
  return blendCels(new Uint32Array(doc.width * doc.height), blendedCels(doc, frameIndex));
}

/**
 * Makes the pixels [from, to) of `image`, an earlier composite of the frame,
 * the frame's composite again: each pixel is blended afresh from empty, so
 * after the cels changed only within that range the whole image equals
 * `compositeFrame` once more.
 */
export function recompositeRange(doc: Project, frameIndex: number, image: Uint32Array, from: number, to: number): void {
  const range = image.subarray(from, to);
  range.fill(0);
  blendCels(range, blendedCels(doc, frameIndex).map((cel) => ({ ...cel, pixels: cel.pixels.subarray(from, to) })));
}

/** All frames composited into one sheet, `columns` cells wide, left to right then top to bottom. */
export function buildSpritesheet(doc: Project, columns: number): Spritesheet {
  const frameCount = doc.frames.length;
  if (!Number.isInteger(columns) || columns < 1 || columns > frameCount) throw new Error("Invalid columns");
  const width = columns * doc.width;
  const height = Math.ceil(frameCount / columns) * doc.height;
  if (frameCount > MAX_SHEET_FRAMES || width > MAX_SHEET_SIDE || height > MAX_SHEET_SIDE || width * height > MAX_SHEET_PIXELS) {
    throw new Error("atlasTooLarge");
  }
  const pixels = new Uint32Array(width * height);
  for (let i = 0; i < frameCount; i++) {
    const frame = compositeFrame(doc, i);
    const left = (i % columns) * doc.width;
    const top = Math.floor(i / columns) * doc.height;
    for (let y = 0; y < doc.height; y++) {
      pixels.set(frame.subarray(y * doc.width, (y + 1) * doc.width), (top + y) * width + left);
    }
  }
  return { name: `${doc.name}-spritesheet`, width, height, pixels };
}
