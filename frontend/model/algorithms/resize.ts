/**
 * Resizing the document: "canvas" keeps the artwork's pixels and crops or
 * pads around them (the old top-left pixel lands at the offset), "scale"
 * stretches the artwork to the new size by nearest neighbour, flooring the
 * source position.
 */
import { documentCells, isCanvasSide, MAX_CANVAS_SIZE, MAX_DOCUMENT_PIXELS, type Project } from "../document";
import { isIntegerIn } from "../values";

export type ResizeRequest =
  | { mode: "scale"; width: number; height: number }
  | { mode: "canvas"; width: number; height: number; offsetX: number; offsetY: number };

/** 0 = left or top edge, 1 = centre, 2 = right or bottom edge. */
export type Anchor = 0 | 1 | 2;

function isOffset(value: unknown): value is number {
  return isIntegerIn(value, -MAX_CANVAS_SIZE, MAX_CANVAS_SIZE);
}

export function isValidResize(document: Project, request: ResizeRequest): boolean {
  if (typeof request !== "object" || request === null) return false;
  const { width, height } = request;
  if (!isCanvasSide(width) || !isCanvasSide(height)) return false;
  if (documentCells({ width, height, layers: document.layers, frames: document.frames }) > MAX_DOCUMENT_PIXELS) return false;
  if (request.mode === "scale") return true;
  return request.mode === "canvas" && isOffset(request.offsetX) && isOffset(request.offsetY);
}

/** Where the old side starts in the new one for an anchor: floor((new - old) x anchor / 2). */
export function anchorOffset(oldSize: number, newSize: number, anchor: Anchor): number {
  return Math.floor(((newSize - oldSize) * anchor) / 2) + 0; // + 0 turns -0 into 0
}

export function resizeCelPixels(pixels: Uint32Array, oldWidth: number, oldHeight: number, request: ResizeRequest): Uint32Array {
  const { width, height } = request;
  const out = new Uint32Array(width * height);
  const scale = request.mode === "scale";
  const offsetX = scale ? 0 : request.offsetX;
  const offsetY = scale ? 0 : request.offsetY;
  // The source column of every new column, -1 outside the old cel.
  const sourceColumn = new Int32Array(width);
  for (let x = 0; x < width; x++) {
    const sx = scale ? Math.floor((x * oldWidth) / width) : x - offsetX;
    sourceColumn[x] = sx >= 0 && sx < oldWidth ? sx : -1;
  }
  for (let y = 0; y < height; y++) {
    const sy = scale ? Math.floor((y * oldHeight) / height) : y - offsetY;
    if (sy < 0 || sy >= oldHeight) continue;
    const from = sy * oldWidth;
    const to = y * width;
    for (let x = 0; x < width; x++) {
      const sx = sourceColumn[x];
      if (sx >= 0) out[to + x] = pixels[from + sx];
    }
  }
  return out;
}

/** A new document of the requested size with every cel resized; the old one is not changed. */
export function resizeProject(document: Project, request: ResizeRequest): Project {
  if (!isValidResize(document, request)) throw new Error("Invalid resize dimensions or capacity");
  const resized: Project = {
    ...document,
    width: request.width,
    height: request.height,
    layers: document.layers.map((layer) => ({ ...layer })),
    frames: document.frames.map((frame) => ({
      ...frame,
      cels: frame.cels.map((cel) => resizeCelPixels(cel, document.width, document.height, request)),
    })),
  };
  if (document.tags) resized.tags = document.tags.map((tag) => ({ ...tag, frameIds: tag.frameIds.slice() }));
  return resized;
}
