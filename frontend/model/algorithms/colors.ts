/**
 * Counting and replacing one colour in a cel. Colours are "#rrggbb" texts;
 * only red, green and blue are compared and replaced, a pixel keeps its own
 * alpha, and fully transparent pixels never match.
 */
import { inSelection, type Selection } from "../selection-region";
import { isHexColor } from "../values";

/** The colour as 0xRRGGBB; raises "Invalid replacement color" for anything but "#" and six hex digits. */
export function parseReplacementColor(hex: unknown): number {
  if (!isHexColor(hex)) throw new Error("Invalid replacement color");
  return Number.parseInt(hex.slice(1), 16);
}

/** A visible pixel whose red, green and blue are `rgb`. */
export function rgbMatches(pixel: number, rgb: number): boolean {
  return (pixel & 0xff) !== 0 && pixel >>> 8 === rgb;
}

/** The pixel with its red, green and blue replaced by `rgb`, alpha kept. */
export function withRgb(pixel: number, rgb: number): number {
  return ((rgb << 8) | (pixel & 0xff)) >>> 0;
}

/**
 * The indices of the cel's pixels of colour `rgb`, limited to the selection
 * when one is given, in index order.
 */
export function colorIndices(pixels: Uint32Array, width: number, rgb: number, selection: Selection | null): Int32Array {
  const out = new Int32Array(pixels.length);
  let n = 0;
  if (!selection) {
    for (let i = 0; i < pixels.length; i++) if (rgbMatches(pixels[i], rgb)) out[n++] = i;
    return out.slice(0, n);
  }
  const height = pixels.length / width;
  for (let y = Math.max(0, selection.y); y < Math.min(height, selection.y + selection.height); y++) {
    for (let x = Math.max(0, selection.x); x < Math.min(width, selection.x + selection.width); x++) {
      const i = y * width + x;
      if (rgbMatches(pixels[i], rgb) && inSelection(selection, x, y)) out[n++] = i;
    }
  }
  return out.slice(0, n);
}
