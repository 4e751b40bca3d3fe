/**
 * A quarter turn of a whole cel about the canvas centre, keeping the cel's
 * size. The cel is thought of as centred in an n x n square (n the longer
 * side; the odd extra pixel of padding goes to the left or top), turned there
 * and cut back to the canvas: on a square canvas the turn is exact, on an
 * oblong one what leaves the canvas is lost and uncovered pixels become 0.
 */

export type TurnDirection = "clockwise" | "counterclockwise";

export function quarterTurnCel(pixels: Uint32Array, width: number, height: number, direction: TurnDirection): Uint32Array {
  const out = new Uint32Array(pixels.length);
  const n = Math.max(width, height);
  const left = Math.ceil((n - width) / 2);
  const top = Math.ceil((n - height) / 2);
  const clockwise = direction === "clockwise";
  for (let y = 0; y < height; y++) {
    // Clockwise, target (x, y) takes source (y + t - l, n - 1 - x - l - t);
    // counter-clockwise (n - 1 - y - t - l, x + l - t).
    const sx = clockwise ? y + top - left : n - 1 - y - top - left;
    if (sx < 0 || sx >= width) continue;
    const row = y * width;
    for (let x = 0; x < width; x++) {
      const sy = clockwise ? n - 1 - x - left - top : x + left - top;
      if (sy >= 0 && sy < height) out[row + x] = pixels[sy * width + sx];
    }
  }
  return out;
}
