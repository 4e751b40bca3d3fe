/**
 * The images the detached preview keeps, from both ends of the channel (see
 * `preview-protocol`): the editor's `SentImages` decides how each frame's
 * pixels travel and tracks what the preview keeps; the preview's
 * `KeptImages` turns each frame message back into whole pixels.
 *
 * The two agree without asking each other: every frame message that names
 * kept images also lists every image the preview is to keep afterwards, and
 * the preview keeps exactly those. Should a frame still name an image the
 * preview does not have, the preview ignores it, the editor sends the frame
 * again once its ack is overdue, and starts over with whole pixels.
 */
import type { Rect } from "../model/algorithms/geometry";
import { MAX_KEPT_IMAGES, MAX_KEPT_PIXELS, type PreviewFrameMessage } from "./preview-protocol";

/** The members of a frame message that carry its pixels. */
export type FramePixels = Pick<PreviewFrameMessage, "pixels" | "image" | "keep" | "patch">;

function samePixels(a: Uint32Array, b: Uint32Array): boolean {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
  return true;
}

/** The smallest rectangle outside which two images of one size are equal; null when they are equal everywhere. */
export function changedBounds(before: Uint32Array, after: Uint32Array, width: number): Rect | null {
  let first = 0;
  while (first < after.length && before[first] === after[first]) first++;
  if (first === after.length) return null;
  let last = after.length - 1;
  while (before[last] === after[last]) last--;
  const top = Math.floor(first / width);
  const bottom = Math.floor(last / width);
  let left = Math.min(first % width, last % width);
  let right = Math.max(first % width, last % width);
  for (let y = top; y <= bottom; y++) {
    const row = y * width;
    for (let x = 0; x < left; x++) {
      if (before[row + x] !== after[row + x]) {
        left = x;
        break;
      }
    }
    for (let x = width - 1; x > right; x--) {
      if (before[row + x] !== after[row + x]) {
        right = x;
        break;
      }
    }
  }
  return { x: left, y: top, width: right - left + 1, height: bottom - top + 1 };
}

function cutRect(pixels: Uint32Array, width: number, rect: Rect): Uint32Array {
  const part = new Uint32Array(rect.width * rect.height);
  for (let row = 0; row < rect.height; row++) {
    const from = (rect.y + row) * width + rect.x;
    part.set(pixels.subarray(from, from + rect.width), row * rect.width);
  }
  return part;
}

/** The editor's end: what the preview keeps, and how the next frame's pixels travel. */
export class SentImages {
  /** Key to a copy of the pixels as sent, the least recently shown first. */
  private readonly kept = new Map<number, Uint32Array>();
  /** The key each pixel array was last sent under: the same array is most likely the same image. */
  private readonly keys = new WeakMap<Uint32Array, number>();
  private keptPixels = 0;
  private last = 0;
  private nextKey = 1;

  /** The preview keeps nothing now: a new preview page, or one that may have missed a frame. */
  forget(): void {
    this.kept.clear();
    this.keptPixels = 0;
    this.last = 0;
  }

  /**
   * How `pixels` (rows of `width`) go to the preview, which then keeps them:
   * by key when it keeps these very pixels; as the rectangle in which they
   * differ from the last image sent, when that is at most half of the frame
   * (the last image, mostly the one a stroke has just changed and never to be
   * shown again, then makes room); else whole. `same` says they equal the
   * last image sent. The editor keeps copies of what it sent, which later
   * changes of `pixels` in place do not reach.
   */
  carry(pixels: Uint32Array, width: number): { members: FramePixels; same: boolean } {
    const previous = this.last;
    const known = this.keys.get(pixels);
    const held = known === undefined ? undefined : this.kept.get(known);
    if (known !== undefined && held !== undefined && samePixels(held, pixels)) {
      this.show(known, held);
      return { members: { image: known, keep: [...this.kept.keys()] }, same: known === previous };
    }
    const last = this.kept.get(previous);
    if (last !== undefined && last.length === pixels.length) {
      const rect = changedBounds(last, pixels, width);
      if (rect === null) {
        this.keys.set(pixels, previous);
        this.show(previous, last);
        return { members: { image: previous, keep: [...this.kept.keys()] }, same: true };
      }
      if (2 * rect.width * rect.height <= pixels.length) {
        const part = cutRect(pixels, width, rect);
        // The last image's copy becomes this one's: only the rectangle is copied.
        for (let row = 0; row < rect.height; row++) last.set(part.subarray(row * rect.width, (row + 1) * rect.width), (rect.y + row) * width + rect.x);
        this.kept.delete(previous);
        const key = this.add(pixels, last);
        return { members: { image: key, patch: { base: previous, ...rect, pixels: part }, keep: [...this.kept.keys()] }, same: false };
      }
    }
    const whole = pixels.slice();
    this.keptPixels += whole.length;
    const key = this.add(pixels, whole);
    return { members: { image: key, pixels: whole, keep: [...this.kept.keys()] }, same: false };
  }

  /** Makes a kept image the last one sent and the most recently shown. */
  private show(key: number, image: Uint32Array): void {
    this.kept.delete(key);
    this.kept.set(key, image);
    this.last = key;
  }

  /** Keeps `copy` of `pixels` under a new key, dropping the least recently shown images beyond the limits. */
  private add(pixels: Uint32Array, copy: Uint32Array): number {
    const key = this.nextKey++;
    this.keys.set(pixels, key);
    this.show(key, copy);
    for (const [old, image] of this.kept) {
      if (this.kept.size <= MAX_KEPT_IMAGES && this.keptPixels <= MAX_KEPT_PIXELS) break;
      if (old === key) break;
      this.kept.delete(old);
      this.keptPixels -= image.length;
    }
    return key;
  }
}

/** The preview's end: the images it keeps for the editor. */
export class KeptImages {
  private readonly images = new Map<number, Uint32Array>();

  /**
   * The frame's pixels, whole, from its message and the kept images; null
   * when it names an image that is not kept (or not of the frame's size).
   * Keeps the frame's image under its key, then only the images listed.
   */
  take(message: PreviewFrameMessage): Uint32Array | null {
    const size = message.width * message.height;
    let pixels: Uint32Array | undefined = message.pixels;
    if (pixels === undefined && message.patch !== undefined) {
      const { base, x, y, width, pixels: part } = message.patch;
      const under = this.images.get(base);
      if (under === undefined || under.length !== size) return null;
      pixels = under.slice();
      for (let row = 0; row < message.patch.height; row++) {
        pixels.set(part.subarray(row * width, (row + 1) * width), (y + row) * message.width + x);
      }
    } else if (pixels === undefined && message.image !== undefined) {
      pixels = this.images.get(message.image);
      if (pixels === undefined || pixels.length !== size) return null;
    }
    if (pixels === undefined) return null;
    if (message.image !== undefined) this.images.set(message.image, pixels);
    if (message.keep !== undefined) {
      const keep = new Set(message.keep);
      for (const key of [...this.images.keys()]) if (!keep.has(key)) this.images.delete(key);
    }
    // The editor never lists more than it may; should a message do so, only the frame's own image stays.
    let total = 0;
    for (const image of this.images.values()) total += image.length;
    if (total > MAX_KEPT_PIXELS) {
      this.images.clear();
      if (message.image !== undefined) this.images.set(message.image, pixels);
    }
    return pixels;
  }
}
