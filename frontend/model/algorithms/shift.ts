/**
 * Moving a whole cel by (dx, dy): what leaves the canvas is lost and the
 * uncovered pixels become 0, or, with `wrap`, both coordinates are taken
 * modulo the canvas size so that nothing is lost. Copies whole row segments.
 */

function isValidShift(dx: unknown, dy: unknown, wrap: unknown): boolean {
  return Number.isSafeInteger(dx) && Number.isSafeInteger(dy) && typeof wrap === "boolean";
}

/** Raises "Invalid canvas shift" for a move that `shiftCel` would refuse whatever the cel. */
export function checkCanvasShift(dx: number, dy: number, wrap: boolean): void {
  if (!isValidShift(dx, dy, wrap)) throw new Error("Invalid canvas shift");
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
    !Number.isSafeInteger(width) || !Number.isSafeInteger(height) || width < 1 || height < 1 ||
    pixels.length !== width * height || !isValidShift(dx, dy, wrap)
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
