/**
 * Moving a whole cel by (dx, dy): what leaves the canvas is lost and the
 * uncovered pixels become 0, or, with `wrap`, both coordinates are taken
 * modulo the canvas size so that nothing is lost. Copies whole row segments.
 */

function isSafeInteger(value: unknown): value is number {
  return Number.isSafeInteger(value);
}

export function shiftCel(
  pixels: Uint32Array,
  width: number,
  height: number,
  dx: number,
  dy: number,
  wrap: boolean,
): Uint32Array {
  if (
    !isSafeInteger(width) || !isSafeInteger(height) || !isSafeInteger(dx) || !isSafeInteger(dy) ||
    width < 1 || height < 1 || pixels.length !== width * height || typeof wrap !== "boolean"
  ) {
    throw new Error("Invalid canvas shift");
  }
  const out = new Uint32Array(pixels.length);
  if (wrap) {
    const sx = ((dx % width) + width) % width;
    const sy = ((dy % height) + height) % height;
    for (let y = 0; y < height; y++) {
      const from = y * width;
      const to = ((y + sy) % height) * width;
      // Columns 0..width-sx-1 move right by sx; the rest wrap to the left edge.
      out.set(pixels.subarray(from, from + width - sx), to + sx);
      out.set(pixels.subarray(from + width - sx, from + width), to);
    }
    return out;
  }
  if (Math.abs(dx) >= width || Math.abs(dy) >= height) return out;
  const firstColumn = Math.max(0, -dx);
  const lastColumn = Math.min(width, width - dx);
  for (let y = Math.max(0, -dy); y < Math.min(height, height - dy); y++) {
    const from = y * width;
    out.set(pixels.subarray(from + firstColumn, from + lastColumn), (y + dy) * width + firstColumn + dx);
  }
  return out;
}
