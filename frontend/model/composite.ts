/**
 * The image of a frame (its visible layers blended bottom to top) and the
 * sprite sheet of all frames. The canvas, the preview, the exports and every
 * worker that composites call these, so one frame looks the same everywhere.
 */

import { blendCelInto } from "./blend";
import { MAX_DOCUMENT_PIXELS, type Project } from "./document";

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

/**
 * A new array of width x height pixels: the frame's visible layers with
 * non-zero opacity blended in layer order over empty pixels. The frame index
 * must be valid.
 */
export function compositeFrame(doc: Project, frameIndex: number): Uint32Array {
  const result = new Uint32Array(doc.width * doc.height);
  const cels = doc.frames[frameIndex].cels;
  doc.layers.forEach((layer, layerIndex) => {
    if (!layer.visible || layer.opacity === 0) return;
    blendCelInto(result, cels[layerIndex], layer.opacity, layer.blendMode ?? "normal");
  });
  return result;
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
