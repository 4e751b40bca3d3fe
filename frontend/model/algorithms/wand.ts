/**
 * Magic wand: the pixels of one cel that look like the seed pixel, either all
 * of them or only the part connected to the seed through its four neighbours.
 *
 * Fully transparent pixels form one colour whatever their colour bits, and
 * never match a visible pixel. Otherwise each of the four bytes may differ
 * from the seed's by at most `tolerance`. The connected search uses an index
 * queue and a visited map as large as the cel instead of recursion, so a
 * 1024x1024 region cannot exhaust the call stack.
 */
import type { Selection } from "../selection-region";
import { maskToSelection } from "./selection";

export function wandSelection(
  pixels: Uint32Array,
  width: number,
  height: number,
  x: number,
  y: number,
  contiguous: boolean,
  tolerance: number,
): Selection {
  if (
    !Number.isInteger(width) || !Number.isInteger(height) || width < 1 || height < 1 ||
    !Number.isInteger(tolerance) || tolerance < 0 || tolerance > 255 ||
    !Number.isInteger(x) || !Number.isInteger(y) || x < 0 || y < 0 || x >= width || y >= height ||
    pixels.length !== width * height
  ) {
    throw new Error("Invalid wand");
  }
  const count = width * height;
  const seed = pixels[y * width + x];
  const matches = matcher(seed, tolerance);
  const selected = new Uint8Array(count);

  if (!contiguous) {
    for (let i = 0; i < count; i++) if (matches(pixels[i])) selected[i] = 1;
    return maskToSelection(selected, width, height)!;
  }

  // 1 = selected, 2 = looked at and not matching: each pixel is examined once.
  const queue = new Int32Array(count);
  const start = y * width + x;
  queue[0] = start;
  selected[start] = 1;
  let head = 0;
  let tail = 1;
  const visit = (index: number): void => {
    if (selected[index] !== 0) return;
    if (matches(pixels[index])) {
      selected[index] = 1;
      queue[tail++] = index;
    } else {
      selected[index] = 2;
    }
  };
  while (head < tail) {
    const index = queue[head++];
    const px = index % width;
    if (px > 0) visit(index - 1);
    if (px < width - 1) visit(index + 1);
    if (index >= width) visit(index - width);
    if (index + width < count) visit(index + width);
  }
  for (let i = 0; i < count; i++) if (selected[i] === 2) selected[i] = 0;
  return maskToSelection(selected, width, height)!;
}

function matcher(seed: number, tolerance: number): (pixel: number) => boolean {
  if ((seed & 0xff) === 0) return (pixel) => (pixel & 0xff) === 0;
  if (tolerance === 0) return (pixel) => pixel === seed;
  const r = seed >>> 24;
  const g = (seed >>> 16) & 0xff;
  const b = (seed >>> 8) & 0xff;
  const a = seed & 0xff;
  return (pixel) => {
    const pa = pixel & 0xff;
    return (
      pa !== 0 &&
      Math.abs(pa - a) <= tolerance &&
      Math.abs((pixel >>> 24) - r) <= tolerance &&
      Math.abs(((pixel >>> 16) & 0xff) - g) <= tolerance &&
      Math.abs(((pixel >>> 8) & 0xff) - b) <= tolerance
    );
  };
}
