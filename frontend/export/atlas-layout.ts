/**
 * The grid of an atlas sheet and the sheet itself: each exported frame's
 * composite enlarged by whole pixels into its cell, with transparent padding
 * around the sheet and spacing between cells.
 */
import { compositeFrame } from "../model/composite";
import { MAX_DOCUMENT_PIXELS, type Project } from "../model/document";
import type { Raster } from "../import/raster";
import { isIntegerIn } from "../model/values";

export const MAX_ATLAS_FRAMES = 254;
export const MAX_ATLAS_SIDE = 65536;
export const MAX_ATLAS_PIXELS = 2 * MAX_DOCUMENT_PIXELS;
export const MAX_ATLAS_SCALE = 8;
export const MAX_ATLAS_GAP = 32;

export interface AtlasOptions {
  columns: number;
  scale: number;
  padding: number;
  spacing: number;
}

/** One cell; the key order is the one the host's reader takes. */
export interface AtlasFrame {
  sourceIndex: number;
  x: number;
  y: number;
  width: number;
  height: number;
  durationMs: number;
}

export interface AtlasLayout {
  width: number;
  height: number;
  scale: number;
  frames: AtlasFrame[];
}

export interface ComposedAtlas extends AtlasLayout {
  raster: Raster;
}

export function layoutAtlas(doc: Project, indices: readonly number[], options: AtlasOptions): AtlasLayout {
  const { columns, scale, padding, spacing } = options;
  const count = indices.length;
  const valid =
    count >= 1 &&
    count <= MAX_ATLAS_FRAMES &&
    indices.every((index) => isIntegerIn(index, 0, doc.frames.length - 1)) &&
    isIntegerIn(columns, 1, count) &&
    isIntegerIn(scale, 1, MAX_ATLAS_SCALE) &&
    isIntegerIn(padding, 0, MAX_ATLAS_GAP) &&
    isIntegerIn(spacing, 0, MAX_ATLAS_GAP);
  if (!valid) throw new Error("atlasInvalid");
  const cellWidth = doc.width * scale;
  const cellHeight = doc.height * scale;
  const rows = Math.ceil(count / columns);
  const width = 2 * padding + columns * cellWidth + (columns - 1) * spacing;
  const height = 2 * padding + rows * cellHeight + (rows - 1) * spacing;
  if (width > MAX_ATLAS_SIDE || height > MAX_ATLAS_SIDE || width * height > MAX_ATLAS_PIXELS) throw new Error("atlasTooLarge");
  const frames = indices.map((sourceIndex, i) => ({
    sourceIndex,
    x: padding + (i % columns) * (cellWidth + spacing),
    y: padding + Math.floor(i / columns) * (cellHeight + spacing),
    width: cellWidth,
    height: cellHeight,
    durationMs: doc.frames[sourceIndex].durationMs,
  }));
  return { width, height, scale, frames };
}

export function composeAtlas(doc: Project, indices: readonly number[], options: AtlasOptions): ComposedAtlas {
  const layout = layoutAtlas(doc, indices, options);
  const { width, scale } = layout;
  const pixels = new Uint32Array(width * layout.height);
  const row = new Uint32Array(doc.width * scale);
  for (const cell of layout.frames) {
    const frame = compositeFrame(doc, cell.sourceIndex);
    for (let y = 0; y < doc.height; y++) {
      for (let x = 0; x < doc.width; x++) row.fill(frame[y * doc.width + x], x * scale, (x + 1) * scale);
      for (let k = 0; k < scale; k++) pixels.set(row, (cell.y + y * scale + k) * width + cell.x);
    }
  }
  return { ...layout, raster: { name: `${doc.name}-spritesheet`, width, height: layout.height, pixels } };
}
