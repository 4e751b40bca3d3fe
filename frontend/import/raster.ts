/**
 * The page's image record and the conversions at the command channel's
 * border: RGBA bytes from the host become a `Raster`, and the first bytes of
 * a PNG the page decodes itself are checked before the whole file is read.
 * Every image that is not yet a project (an imported PNG, a clipboard image,
 * a pixelised picture) is a raster, and obeys the same limits.
 */
import { MAX_DOCUMENT_PIXELS } from "../model/document";

/** Longest side of any raster. */
export const MAX_RASTER_SIDE = 8192;
/** Longest raster name, in UTF-16 code units. */
export const MAX_RASTER_NAME_LENGTH = 256;

export interface Raster {
  name: string;
  width: number;
  height: number;
  /** 0xRRGGBBAA per pixel, row by row from the top-left corner. */
  pixels: Uint32Array;
}

/** One rectangle of a raster, in raster pixels. */
export interface SliceCell {
  x: number;
  y: number;
  width: number;
  height: number;
}

function withinRasterLimits(width: number, height: number): boolean {
  return (
    Number.isInteger(width) &&
    Number.isInteger(height) &&
    width >= 1 &&
    height >= 1 &&
    width <= MAX_RASTER_SIDE &&
    height <= MAX_RASTER_SIDE &&
    width * height <= MAX_DOCUMENT_PIXELS
  );
}

/** Throws "Invalid raster dimensions" unless the raster keeps the raster limits. */
export function assertRaster(raster: Raster): void {
  const pixels = raster?.pixels as ArrayLike<number> | undefined;
  if (!withinRasterLimits(raster?.width, raster?.height) || pixels?.length !== raster.width * raster.height) {
    throw new Error("Invalid raster dimensions");
  }
}

/** Whether `cell` has whole coordinates and sizes and lies inside a raster of this size. */
export function isCellInside(cell: SliceCell, width: number, height: number): boolean {
  return (
    typeof cell === "object" &&
    cell !== null &&
    Number.isInteger(cell.x) &&
    Number.isInteger(cell.y) &&
    Number.isInteger(cell.width) &&
    Number.isInteger(cell.height) &&
    cell.x >= 0 &&
    cell.y >= 0 &&
    cell.width >= 1 &&
    cell.height >= 1 &&
    cell.x + cell.width <= width &&
    cell.y + cell.height <= height
  );
}

/** A copy of the pixels under `cell`, under the raster's name. */
export function cropRaster(raster: Raster, cell: SliceCell): Raster {
  assertRaster(raster);
  if (!isCellInside(cell, raster.width, raster.height)) throw new Error("importGridError");
  const pixels = new Uint32Array(cell.width * cell.height);
  for (let row = 0; row < cell.height; row++) {
    const from = (cell.y + row) * raster.width + cell.x;
    pixels.set(raster.pixels.subarray(from, from + cell.width), row * cell.width);
  }
  return { name: raster.name, width: cell.width, height: cell.height, pixels };
}

/** A file's name as a raster's: one trailing ".png" (any case) removed, at most 256 code units. */
export function rasterName(name: string): string {
  const stem = /\.png$/i.test(name) ? name.slice(0, -4) : name;
  return stem.slice(0, MAX_RASTER_NAME_LENGTH);
}

/** Four bytes R, G, B, A per pixel become one pixel value. */
export function rasterFromRgba(name: string, width: number, height: number, rgba: ArrayLike<number>): Raster {
  if (!withinRasterLimits(width, height) || rgba.length !== width * height * 4) throw new Error("Invalid RGBA image");
  const pixels = new Uint32Array(width * height);
  for (let i = 0, o = 0; i < pixels.length; i++, o += 4) {
    pixels[i] = ((rgba[o] << 24) | (rgba[o + 1] << 16) | (rgba[o + 2] << 8) | rgba[o + 3]) >>> 0;
  }
  return { name: rasterName(name), width, height, pixels };
}

const PNG_SIGNATURE = [137, 80, 78, 71, 13, 10, 26, 10];
/** Bytes up to the end of the IHDR chunk's size fields. */
export const PNG_HEADER_BYTES = 24;

/** The image size a PNG's header declares, within the raster limits. */
export function checkPngHeader(bytes: Uint8Array): { width: number; height: number } {
  const isPng =
    bytes.length >= PNG_HEADER_BYTES &&
    PNG_SIGNATURE.every((byte, i) => bytes[i] === byte) &&
    String.fromCharCode(bytes[12], bytes[13], bytes[14], bytes[15]) === "IHDR";
  if (!isPng) throw new Error("Invalid PNG header");
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const width = view.getUint32(16);
  const height = view.getUint32(20);
  if (!withinRasterLimits(width, height)) throw new Error("PNG dimensions exceed limits");
  return { width, height };
}
