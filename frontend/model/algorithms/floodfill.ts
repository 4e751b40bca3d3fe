/**
 * Flood fill and global fill: which pixels of a cel a fill from (x, y) paints.
 *
 * The answer is an index list, not an image, so the engine can feed the
 * pixels into the open stroke. A pixel qualifies when it has the seed's colour
 * (all fully transparent pixels count as one colour) and lies in the
 * selection, if any. The contiguous fill is a breadth-first search with an
 * index queue and a visited map, never recursion; with `wrap` (tile mode) the
 * neighbours continue across the canvas edges. The queue is the answer: the
 * pixels are listed in the order they were taken.
 */
import { inSelection, type Selection } from "../selection-region";
import { paintSelectionMask } from "./selection";

export type FillMode = "contiguous" | "global";

const EMPTY = new Int32Array(0);

/** Equal pixels, or two fully transparent ones whatever their colour bits. */
export function samePixel(a: number, b: number): boolean {
  return a >>> 0 === b >>> 0 || ((a & 0xff) === 0 && (b & 0xff) === 0);
}

export function fillIndices(
  pixels: Uint32Array,
  width: number,
  height: number,
  x: number,
  y: number,
  value: number,
  mode: FillMode,
  selection: Selection | null,
  wrap = false,
): Int32Array {
  if (mode !== "contiguous" && mode !== "global") throw new Error("Invalid fill mode");
  if (
    !Number.isInteger(width) || !Number.isInteger(height) ||
    width < 1 || height < 1 || width > 1024 || height > 1024 ||
    pixels.length !== width * height
  ) {
    throw new Error("Invalid fill dimensions");
  }
  if (!Number.isInteger(x) || !Number.isInteger(y) || x < 0 || y < 0 || x >= width || y >= height) return EMPTY;
  if (selection && !inSelection(selection, x, y)) return EMPTY;
  const seed = pixels[y * width + x];
  if (samePixel(seed, value)) return EMPTY;
  // A full-canvas byte map is cheaper than box arithmetic per pixel on the hot path.
  let selected: Uint8Array | null = null;
  if (selection) {
    selected = new Uint8Array(width * height);
    paintSelectionMask(selected, width, height, selection, 1);
  }
  return mode === "global"
    ? globalIndices(pixels, seed, selected)
    : contiguousIndices(pixels, width, height, y * width + x, seed, selected, wrap);
}

function globalIndices(pixelWords: Uint32Array, seedWord: number, selected: Uint8Array | null): Int32Array {
  // Signed words: JavaScriptCore keeps Uint32Array elements above 2^31 as doubles.
  const pixels = new Int32Array(pixelWords.buffer, pixelWords.byteOffset, pixelWords.length);
  const seed = seedWord | 0;
  const count = pixels.length;
  const out = new Int32Array(count);
  let n = 0;
  if ((seed & 0xff) === 0) {
    for (let i = 0; i < count; i++) {
      if ((pixels[i] & 0xff) === 0 && (selected === null || selected[i] !== 0)) out[n++] = i;
    }
  } else {
    for (let i = 0; i < count; i++) {
      if (pixels[i] === seed && (selected === null || selected[i] !== 0)) out[n++] = i;
    }
  }
  return out.subarray(0, n);
}

function contiguousIndices(
  pixels: Uint32Array,
  width: number,
  height: number,
  start: number,
  seed: number,
  selected: Uint8Array | null,
  wrap: boolean,
): Int32Array {
  const count = width * height;
  const transparentSeed = (seed & 0xff) === 0;
  const visited = new Uint8Array(count);
  const queue = new Int32Array(count);
  queue[0] = start;
  visited[start] = 1;
  let head = 0;
  let tail = 1;
  const lastRow = count - width;
  const visit = (next: number): void => {
    if (visited[next] !== 0) return;
    visited[next] = 1;
    const pixel = pixels[next];
    if ((transparentSeed ? (pixel & 0xff) === 0 : pixel === seed) && (selected === null || selected[next] !== 0)) {
      queue[tail++] = next;
    }
  };
  while (head < tail) {
    const index = queue[head++];
    const px = index % width;
    if (px > 0) visit(index - 1);
    else if (wrap) visit(index + width - 1);
    if (px < width - 1) visit(index + 1);
    else if (wrap) visit(index - width + 1);
    if (index >= width) visit(index - width);
    else if (wrap) visit(index + lastRow);
    if (index < lastRow) visit(index + width);
    else if (wrap) visit(index - lastRow);
  }
  return queue.subarray(0, tail);
}
