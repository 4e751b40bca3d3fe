/**
 * Finding the sprites of a hand-drawn sheet: every group of connected
 * non-background pixels (the eight neighbours count) becomes a box, boxes
 * closer than the merge gap become one (so a sprite drawn in detached parts
 * stays one frame), and the boxes are put into reading order.
 *
 * The detection visits each pixel once, with one byte of visited flags and
 * one queue of pixel indices the size of the image; merging compares every
 * pair of boxes, which the box limit keeps small. It runs in a worker of its
 * own per run (`runSpriteDetect`) so the page stays responsive on large sheets.
 */
import { isIntegerIn } from "../model/values";
import type { Pixel } from "../model/document";
import { runWorkerJob, workersAvailable } from "../workers/protocol";
import { assertRaster, type Raster, type SliceCell } from "./raster";
import type { SliceOrder } from "./slicing";

export interface SpriteDetectOptions {
  background: "alpha" | "color";
  /** 0xRRGGBBAA; its alpha is not compared. */
  color: number;
  /** Largest per-channel difference from `color` that still counts as background. */
  tolerance: number;
  /** Pixels whose alpha is at most this are background. */
  alpha: number;
  /** Smallest number of pixels of a kept component. */
  minArea: number;
  /** Largest distance between boxes that are merged; 0 turns merging off. */
  gap: number;
  order: SliceOrder;
}

/** More component boxes than this before merging means noise, not sprites. */
export const MAX_COMPONENT_BOXES = 2048;
/** The most boxes a detection answers. */
export const MAX_DETECTED_BOXES = 512;
export const SPRITE_DETECT_FAILURE = "spriteDetectFailed";

function checkOptions(options: SpriteDetectOptions): void {
  const valid =
    typeof options === "object" &&
    options !== null &&
    (options.background === "alpha" || options.background === "color") &&
    isIntegerIn(options.color, 0, 0xffffffff) &&
    isIntegerIn(options.tolerance, 0, 128) &&
    isIntegerIn(options.alpha, 0, 254) &&
    isIntegerIn(options.minArea, 1, 4096) &&
    isIntegerIn(options.gap, 0, 32) &&
    (options.order === "row" || options.order === "column");
  if (!valid) throw new Error("spriteDetectInvalid");
}

export function isBackgroundPixel(pixel: Pixel, options: SpriteDetectOptions): boolean {
  if ((pixel & 0xff) <= options.alpha) return true;
  if (options.background !== "color") return false;
  const color = options.color;
  const red = Math.abs((pixel >>> 24) - (color >>> 24));
  const green = Math.abs(((pixel >>> 16) & 0xff) - ((color >>> 16) & 0xff));
  const blue = Math.abs(((pixel >>> 8) & 0xff) - ((color >>> 8) & 0xff));
  return Math.max(red, green, blue) <= options.tolerance;
}

/**
 * Sets 1 for every background pixel: the test of `isBackgroundPixel` written
 * out for the whole image, since a fresh worker runs it before its compiler
 * has warmed up.
 */
function markBackground(pixels: ArrayLike<number>, options: SpriteDetectOptions, out: Uint8Array): void {
  const { alpha, tolerance } = options;
  const count = out.length;
  if (options.background !== "color") {
    for (let i = 0; i < count; i++) out[i] = (pixels[i] & 0xff) <= alpha ? 1 : 0;
    return;
  }
  const red = options.color >>> 24;
  const green = (options.color >>> 16) & 0xff;
  const blue = (options.color >>> 8) & 0xff;
  for (let i = 0; i < count; i++) {
    const pixel = pixels[i];
    out[i] =
      (pixel & 0xff) <= alpha ||
      (Math.abs((pixel >>> 24) - red) <= tolerance && Math.abs(((pixel >>> 16) & 0xff) - green) <= tolerance && Math.abs(((pixel >>> 8) & 0xff) - blue) <= tolerance)
        ? 1
        : 0;
  }
}

/**
 * The bounding boxes of the connected non-background components with at
 * least `minArea` pixels, in the order their first pixel comes row by row.
 */
function componentBoxes(image: Raster, options: SpriteDetectOptions): SliceCell[] {
  const { width, height, pixels } = image;
  const count = width * height;
  // Background pixels start out visited: they are never queued, which is all
  // the search needs of them, and it then reads one byte per neighbour.
  const visited = new Uint8Array(count);
  markBackground(pixels, options, visited);
  const queue = new Uint32Array(count);
  const boxes: SliceCell[] = [];
  for (let start = 0; start < count; start++) {
    if (visited[start]) continue;
    visited[start] = 1;
    let head = 0;
    let tail = 0;
    queue[tail++] = start;
    let left = width;
    let top = height;
    let right = -1;
    let bottom = -1;
    while (head < tail) {
      const index = queue[head++];
      const y = (index / width) | 0;
      const x = index - y * width;
      if (x < left) left = x;
      if (x > right) right = x;
      if (y < top) top = y;
      if (y > bottom) bottom = y;
      const x0 = x > 0 ? x - 1 : x;
      const x1 = x < width - 1 ? x + 1 : x;
      const y0 = y > 0 ? y - 1 : y;
      const y1 = y < height - 1 ? y + 1 : y;
      for (let ny = y0; ny <= y1; ny++) {
        const rowStart = ny * width;
        for (let nx = x0; nx <= x1; nx++) {
          const neighbour = rowStart + nx;
          if (visited[neighbour]) continue;
          visited[neighbour] = 1;
          queue[tail++] = neighbour;
        }
      }
    }
    if (tail >= options.minArea) {
      if (boxes.length === MAX_COMPONENT_BOXES) throw new Error("spriteDetectNoisy");
      boxes.push({ x: left, y: top, width: right - left + 1, height: bottom - top + 1 });
    }
  }
  return boxes;
}

/** Boxes whose gaps on both axes are at most `gap` end in one group; each group becomes its union. */
function mergeBoxes(boxes: readonly SliceCell[], gap: number): SliceCell[] {
  const parent = boxes.map((_, i) => i);
  const root = (i: number): number => {
    while (parent[i] !== i) {
      parent[i] = parent[parent[i]];
      i = parent[i];
    }
    return i;
  };
  for (let e = 1; e < boxes.length; e++) {
    const later = boxes[e];
    for (let c = 0; c < e; c++) {
      const earlier = boxes[c];
      const dx = Math.max(later.x - (earlier.x + earlier.width), earlier.x - (later.x + later.width), 0);
      if (dx > gap) continue;
      const dy = Math.max(later.y - (earlier.y + earlier.height), earlier.y - (later.y + later.height), 0);
      if (dy > gap) continue;
      const a = root(e);
      const b = root(c);
      if (a !== b) parent[a] = b;
    }
  }
  const groups = new Map<number, SliceCell>();
  boxes.forEach((box, i) => {
    const group = root(i);
    const union = groups.get(group);
    if (!union) {
      groups.set(group, { ...box });
      return;
    }
    const right = Math.max(union.x + union.width, box.x + box.width);
    const bottom = Math.max(union.y + union.height, box.y + box.height);
    union.x = Math.min(union.x, box.x);
    union.y = Math.min(union.y, box.y);
    union.width = right - union.x;
    union.height = bottom - union.y;
  });
  // A map keeps the order in which its keys were first set: that of each group's first box.
  return [...groups.values()];
}

/**
 * The boxes in reading order: lines along the primary axis (rows for "row",
 * columns for "column"), each read along the other axis. A box joins the
 * first line whose first box overlaps it by at least half the smaller size.
 */
export function orderBoxes<T extends SliceCell>(boxes: readonly T[], order: SliceOrder): T[] {
  const rows = order === "row";
  const primary = (box: SliceCell) => (rows ? box.y : box.x);
  const size = (box: SliceCell) => (rows ? box.height : box.width);
  const secondary = (box: SliceCell) => (rows ? box.x : box.y);
  const sorted = boxes.map((box) => ({ ...box })).sort((a, b) => primary(a) - primary(b) || secondary(a) - secondary(b));
  const lines: T[][] = [];
  for (const box of sorted) {
    const line = lines.find(([first]) => {
      const overlap = Math.min(primary(first) + size(first), primary(box) + size(box)) - Math.max(primary(first), primary(box));
      return overlap >= Math.min(size(first), size(box)) / 2;
    });
    if (line) line.push(box);
    else lines.push([box]);
  }
  return lines.flatMap((line) => line.sort((a, b) => secondary(a) - secondary(b) || primary(a) - primary(b)));
}

/** The detection itself, as the worker runs it. */
export function detectSprites(image: Raster, options: SpriteDetectOptions): SliceCell[] {
  assertRaster(image);
  checkOptions(options);
  let boxes = componentBoxes(image, options);
  if (options.gap > 0) boxes = mergeBoxes(boxes, options.gap);
  if (boxes.length > MAX_DETECTED_BOXES) throw new Error("spriteDetectNoisy");
  return orderBoxes(boxes, options.order);
}

export interface SpriteDetectRequest {
  image: Raster;
  options: SpriteDetectOptions;
}

function createDetectWorker(): Worker {
  return new Worker(new URL("../workers/sprite-detect.worker.ts", import.meta.url), { type: "module" });
}

/**
 * Detects the sprites of `image` in a new worker, which gets a copy of the
 * pixels (its buffer handed over). Aborting ends the worker and fails with an
 * abort error. Without workers the same detection runs on the page.
 */
export async function runSpriteDetect(image: Raster, options: SpriteDetectOptions, signal?: AbortSignal): Promise<SliceCell[]> {
  if (signal?.aborted) throw signal.reason ?? new DOMException("The operation was aborted.", "AbortError");
  if (!workersAvailable()) return detectSprites(image, options);
  const pixels = image.pixels.slice();
  const request: SpriteDetectRequest = { image: { name: image.name, width: image.width, height: image.height, pixels }, options };
  return runWorkerJob<SliceCell[]>(createDetectWorker, request, { transfer: [pixels.buffer], failureText: SPRITE_DETECT_FAILURE, signal });
}
