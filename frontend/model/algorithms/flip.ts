/** Mirroring a whole cel: "horizontal" sends column x to width - 1 - x, "vertical" row y to height - 1 - y. */

export type FlipAxis = "horizontal" | "vertical";

export function flipCel(pixels: Uint32Array, width: number, height: number, axis: FlipAxis): Uint32Array {
  const out = new Uint32Array(pixels.length);
  if (axis === "vertical") {
    for (let y = 0; y < height; y++) {
      out.set(pixels.subarray(y * width, (y + 1) * width), (height - 1 - y) * width);
    }
    return out;
  }
  for (let y = 0; y < height; y++) {
    const row = y * width;
    const last = row + width - 1;
    for (let x = 0; x < width; x++) out[last - x] = pixels[row + x];
  }
  return out;
}
