/**
 * The page's image record and the conversions at the command channel's
 * border: RGBA bytes from the host become a `Raster`, and the first bytes of
 * a PNG the page decodes itself are checked before the whole file is read.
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

/** Throws "Invalid raster dimensions" unless the raster is within the limits and its pixels fill it exactly. */
export function assertRaster(raster: Raster): void {
  const valid =
    typeof raster === "object" &&
    raster !== null &&
    withinRasterLimits(raster.width, raster.height) &&
    raster.pixels instanceof Uint32Array &&
    raster.pixels.length === raster.width * raster.height;
  if (!valid) throw new Error("Invalid raster dimensions");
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

const COMMA = 44;
const CLOSE_BRACKET = 93;
const DIGIT_0 = 48;

/** Whether `bytes` hold `text` (ASCII) at `at`. */
function hasAt(bytes: Uint8Array, at: number, text: string): boolean {
  if (at + text.length > bytes.length) return false;
  for (let i = 0; i < text.length; i++) if (bytes[at + i] !== text.charCodeAt(i)) return false;
  return true;
}

/** A whole number of at most 9 digits at `at` (no leading zero), and where it ends; null when there is none. */
function readWhole(bytes: Uint8Array, at: number): { value: number; end: number } | null {
  let value = 0;
  let end = at;
  while (end < bytes.length && end - at < 9 && bytes[end] >= DIGIT_0 && bytes[end] <= DIGIT_0 + 9) value = value * 10 + bytes[end++] - DIGIT_0;
  if (end === at || (bytes[at] === DIGIT_0 && end - at > 1)) return null;
  return { value, end };
}

/**
 * The pixels of an image record in the host's compact JSON
 * ({"width":W,"height":H,"rgba":[…]}), read digit by digit; null when the
 * bytes are anything else.
 */
function readCompactRgbaImage(name: string, bytes: Uint8Array): Raster | null {
  if (!hasAt(bytes, 0, '{"width":')) return null;
  const width = readWhole(bytes, 9);
  if (!width || !hasAt(bytes, width.end, ',"height":')) return null;
  const height = readWhole(bytes, width.end + 10);
  if (!height || !hasAt(bytes, height.end, ',"rgba":[')) return null;
  if (!withinRasterLimits(width.value, height.value)) return null;
  const pixels = new Uint32Array(width.value * height.value);
  const count = pixels.length * 4;
  let at = height.end + 9;
  let pixel = 0;
  for (let n = 0; n < count; n++) {
    // One to three digits, no leading zero, at most 255; then a comma, or the end of the list.
    let value = bytes[at++] - DIGIT_0;
    if (!(value >= 0 && value <= 9)) return null;
    for (let digits = 1; at < bytes.length && bytes[at] !== COMMA && bytes[at] !== CLOSE_BRACKET; digits++) {
      const digit = bytes[at++] - DIGIT_0;
      if (digits === 3 || value === 0 || !(digit >= 0 && digit <= 9)) return null;
      value = value * 10 + digit;
    }
    if (value > 255) return null;
    pixel = (pixel << 8) | value;
    if ((n & 3) === 3) pixels[n >> 2] = pixel >>> 0;
    const separator = bytes[at++];
    if (separator !== (n === count - 1 ? CLOSE_BRACKET : COMMA)) return null;
  }
  if (at !== bytes.length - 1 || bytes[at] !== 125) return null;
  return { name: rasterName(name), width: width.value, height: height.value, pixels };
}

/**
 * An image record answered by a command as its JSON bytes, made a raster as
 * `rasterFromRgba` would make it from the parsed record. The host's compact
 * form is read straight into the pixels, which for the largest images is
 * several times quicker than parsing 4 million numbers into a list first;
 * anything else is parsed as JSON.
 */
export function rasterFromRgbaJson(name: string, bytes: Uint8Array): Raster {
  const compact = readCompactRgbaImage(name, bytes);
  if (compact) return compact;
  const record = JSON.parse(new TextDecoder().decode(bytes)) as { width: number; height: number; rgba: number[] };
  if (typeof record !== "object" || record === null || !Array.isArray(record.rgba)) throw new Error("Invalid RGBA image");
  return rasterFromRgba(name, record.width, record.height, record.rgba);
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
