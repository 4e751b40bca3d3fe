import { describe, expect, it } from "vitest";
import { KeptImages, SentImages, changedBounds } from "./preview-images";
import { MAX_KEPT_IMAGES, MAX_KEPT_PIXELS, type PreviewFrameMessage } from "./preview-protocol";

/** A 4 x 3 image with the listed indices changed. */
function changed(indices: number[]): [Uint32Array, Uint32Array] {
  const before = Uint32Array.from({ length: 12 }, (_, i) => i);
  const after = before.slice();
  for (const index of indices) after[index] = 100 + index;
  return [before, after];
}

describe("the rectangle two images differ in", () => {
  it.each([
    ["none when equal", [], null],
    ["one pixel", [6], { x: 2, y: 1, width: 1, height: 1 }],
    ["a pixel left of the first changed one widens it", [3, 4], { x: 0, y: 0, width: 4, height: 2 }],
    ["a pixel right of the last changed one widens it", [5, 7, 9], { x: 1, y: 1, width: 3, height: 2 }],
    ["the first and last pixel give the whole image", [0, 11], { x: 0, y: 0, width: 4, height: 3 }],
  ])("%s", (_name, indices, expected) => {
    const [before, after] = changed(indices);
    expect(changedBounds(before, after, 4)).toEqual(expected);
  });
});

/** A frame message as far as the kept images read it: its size and how it carries its pixels. */
function message(width: number, height: number, carried: ReturnType<SentImages["carry"]>["members"]): PreviewFrameMessage {
  return { width, height, ...carried } as PreviewFrameMessage;
}

describe("images the preview keeps", () => {
  it(`keeps at most ${MAX_KEPT_IMAGES} images, dropping the least recently shown, on both ends`, () => {
    const sent = new SentImages();
    const kept = new KeptImages();
    const images = Array.from({ length: MAX_KEPT_IMAGES + 2 }, (_, i) => Uint32Array.of(i));
    let last: PreviewFrameMessage | null = null;
    for (const image of images) {
      // Showing the first image again keeps it among the recent ones.
      for (const pixels of [image, images[0]]) {
        last = message(1, 1, sent.carry(pixels, 1).members);
        expect(kept.take(last)).toEqual(pixels);
      }
    }
    expect(last!.keep).toHaveLength(MAX_KEPT_IMAGES);
    expect(last!.keep).toContain(1);
    // The second image was dropped on both ends: showing it again sends it whole.
    const again = sent.carry(images[1], 1).members;
    expect(again.pixels).toEqual(images[1]);
    expect(kept.take(message(1, 1, { image: 2 }))).toBeNull();
  });

  it(`keeps at most ${MAX_KEPT_PIXELS} pixels in all, but always the image just sent`, () => {
    const sent = new SentImages();
    const side = 1024;
    const per = side * side;
    const keeps: number[][] = [];
    for (let i = 0; i < MAX_KEPT_PIXELS / per + 2; i++) keeps.push(sent.carry(new Uint32Array(per).fill(i), side).members.keep!);
    expect(keeps.at(-1)).toHaveLength(MAX_KEPT_PIXELS / per);
    expect(keeps.at(-1)!.at(-1)).toBe(MAX_KEPT_PIXELS / per + 2);
  });

  it("a preview told to keep more than it may keeps only the frame's own image", () => {
    const kept = new KeptImages();
    const side = 1024;
    const keys = Array.from({ length: MAX_KEPT_PIXELS / (side * side) + 1 }, (_, i) => i + 1);
    for (const key of keys) expect(kept.take(message(side, side, { image: key, keep: keys, pixels: new Uint32Array(side * side) }))).not.toBeNull();
    expect(kept.take(message(side, side, { image: 1 }))).toBeNull();
    expect(kept.take(message(side, side, { image: keys.at(-1) }))).not.toBeNull();
  });

  it("a patch or key of an image of another size is refused", () => {
    const kept = new KeptImages();
    kept.take(message(2, 1, { image: 1, pixels: new Uint32Array(2) }));
    expect(kept.take(message(2, 2, { image: 1 }))).toBeNull();
    expect(kept.take(message(2, 2, { image: 2, patch: { base: 1, x: 0, y: 0, width: 1, height: 1, pixels: new Uint32Array(1) } }))).toBeNull();
  });
});
