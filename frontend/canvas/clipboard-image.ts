/**
 * Images for the system clipboard: what is copied out of a frame (its
 * visible composite, of the selection or the whole canvas) and where a
 * pasted image lands when it becomes a layer. The host only moves the bytes.
 */
import { compositeFrame } from "../model/composite";
import { MAX_CANVAS_SIZE, type Project } from "../model/document";
import { inSelection, type Selection } from "../model/selection-region";
import { assertRaster, type Raster } from "../import/raster";

const isWhole = (value: unknown, minimum: number): value is number => Number.isInteger(value) && (value as number) >= minimum;

/**
 * The frame's composite (visible layers with their opacity and blend modes)
 * under `region`, or the whole canvas without one; outside a region's mask
 * the pixels are transparent.
 */
export function extractClipboardImage(document: Project, frameIndex: number, region: Selection | null): Raster {
  const box = region ?? { x: 0, y: 0, width: document.width, height: document.height };
  if (
    !isWhole(box.x, 0) || !isWhole(box.y, 0) || !isWhole(box.width, 1) || !isWhole(box.height, 1) ||
    box.x + box.width > document.width || box.y + box.height > document.height
  ) {
    throw new Error("Invalid clipboard region");
  }
  const composite = compositeFrame(document, frameIndex);
  const pixels = new Uint32Array(box.width * box.height);
  for (let row = 0; row < box.height; row++) {
    const from = (box.y + row) * document.width + box.x;
    pixels.set(composite.subarray(from, from + box.width), row * box.width);
    if (region?.mask) {
      for (let column = 0; column < box.width; column++) {
        if (!inSelection(region, box.x + column, box.y + row)) pixels[row * box.width + column] = 0;
      }
    }
  }
  return { name: document.name, width: box.width, height: box.height, pixels };
}

/** A transparent `width` x `height` raster with the image copied in at (x, y); the image must fit there. */
export function placeClipboardImage(raster: Raster, width: number, height: number, x: number, y: number): Raster {
  assertRaster(raster);
  const side = (value: number) => isWhole(value, 1) && value <= MAX_CANVAS_SIZE;
  if (!side(width) || !side(height) || !isWhole(x, 0) || !isWhole(y, 0) || x + raster.width > width || y + raster.height > height) {
    throw new Error("Invalid clipboard placement");
  }
  const pixels = new Uint32Array(width * height);
  for (let row = 0; row < raster.height; row++) {
    pixels.set(raster.pixels.subarray(row * raster.width, (row + 1) * raster.width), (y + row) * width + x);
  }
  return { name: raster.name, width, height, pixels };
}

/**
 * Where a pasted image goes as a layer: at the selection's top-left corner
 * (0, 0 without one), moved left or up just enough to stay on the canvas.
 */
export function clipboardLayerPlacement(document: Pick<Project, "width" | "height">, selection: Selection | null, image: Pick<Raster, "width" | "height">): { x: number; y: number } {
  return {
    x: Math.max(0, Math.min(selection?.x ?? 0, document.width - image.width)),
    y: Math.max(0, Math.min(selection?.y ?? 0, document.height - image.height)),
  };
}
