/**
 * PNG encoding and decoding for the browser fallbacks. A 2D canvas would
 * premultiply alpha and change the colour of semi-transparent and
 * transparent pixels, so images go through a PNG codec on plain bytes.
 */
import { convertIndexedToRgb, decode, encode, type DecodedPng } from "fast-png";

/** An 8-bit RGBA PNG, not interlaced, of exactly these bytes. */
export function encodeRgbaPng(width: number, height: number, rgba: Uint8Array | Uint8ClampedArray): Uint8Array {
  const data = rgba instanceof Uint8Array ? rgba : new Uint8Array(rgba.buffer, rgba.byteOffset, rgba.byteLength);
  return encode({ width, height, data, depth: 8, channels: 4 });
}

/** The sample at `index` of a row-packed image of `depth` bits per sample. */
function packedSample(data: ArrayLike<number>, depth: number, rowBytes: number, width: number, channels: number, index: number): number {
  const perRow = width * channels;
  const row = Math.floor(index / perRow);
  const bit = (index % perRow) * depth;
  const byte = data[row * rowBytes + (bit >> 3)];
  return (byte >> (8 - depth - (bit & 7))) & ((1 << depth) - 1);
}

/** Decodes a PNG of any colour type and bit depth into 8-bit RGBA. */
export function decodePngToRgba(bytes: Uint8Array): { width: number; height: number; rgba: Uint8Array } {
  const png: DecodedPng = decode(bytes);
  const { width, height, depth } = png;
  const count = width * height;
  const rgba = new Uint8Array(count * 4);
  if (png.palette) {
    const colours = convertIndexedToRgb(png);
    const stride = png.palette[0]?.length ?? 3;
    for (let i = 0; i < count; i++) {
      rgba[i * 4] = colours[i * stride];
      rgba[i * 4 + 1] = colours[i * stride + 1];
      rgba[i * 4 + 2] = colours[i * stride + 2];
      rgba[i * 4 + 3] = stride === 4 ? colours[i * stride + 3] : 255;
    }
    return { width, height, rgba };
  }
  const channels = png.channels;
  const max = (1 << depth) - 1;
  const rowBytes = Math.ceil((depth * channels * width) / 8);
  const sample = (index: number): number =>
    depth >= 8 ? png.data[index] : packedSample(png.data, depth, rowBytes, width, channels, index);
  const to8 = (value: number): number => Math.round((value * 255) / max);
  // A tRNS key colour (greyscale or truecolour) marks fully transparent pixels.
  const key = png.transparency;
  for (let i = 0; i < count; i++) {
    const base = i * channels;
    const colour = channels >= 3;
    const r = sample(base);
    const g = colour ? sample(base + 1) : r;
    const b = colour ? sample(base + 2) : r;
    const hasAlpha = channels === 2 || channels === 4;
    let a = hasAlpha ? to8(sample(base + channels - 1)) : 255;
    if (!hasAlpha && key && (colour ? key.length >= 3 && r === key[0] && g === key[1] && b === key[2] : r === key[0])) a = 0;
    rgba[i * 4] = to8(r);
    rgba[i * 4 + 1] = to8(g);
    rgba[i * 4 + 2] = to8(b);
    rgba[i * 4 + 3] = a;
  }
  return { width, height, rgba };
}
