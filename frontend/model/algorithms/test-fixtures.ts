/**
 * Small picture fixtures for the algorithm tests: cels and selections drawn as
 * rows of characters, so a table case shows the pixels it is about.
 */
import type { Selection } from "../selection-region";

/** Builds a cel from rows of characters; `palette` maps each character to a pixel value. */
export function celFromRows(rows: string[], palette: Record<string, number>): Uint32Array {
  const width = rows[0].length;
  const cel = new Uint32Array(width * rows.length);
  rows.forEach((row, y) => {
    for (let x = 0; x < width; x++) {
      const value = palette[row[x]];
      if (value === undefined) throw new Error(`no palette entry for ${row[x]}`);
      cel[y * width + x] = value;
    }
  });
  return cel;
}

/** Draws a selection over a width x height canvas: "#" selected, "." not. */
export function selectionRows(selection: Selection | null, width: number, height: number): string[] {
  const rows: string[] = [];
  for (let y = 0; y < height; y++) {
    let row = "";
    for (let x = 0; x < width; x++) {
      const cx = x - (selection?.x ?? 0);
      const cy = y - (selection?.y ?? 0);
      const inside =
        selection !== null &&
        cx >= 0 && cy >= 0 && cx < selection.width && cy < selection.height &&
        (!selection.mask || selection.mask[cy * selection.width + cx] !== 0);
      row += inside ? "#" : ".";
    }
    rows.push(row);
  }
  return rows;
}

/** Draws an index list over a width x height canvas: "#" listed, "." not. */
export function indexRows(indices: ArrayLike<number>, width: number, height: number): string[] {
  const cells = Array.from({ length: height }, () => Array<string>(width).fill("."));
  for (let k = 0; k < indices.length; k++) cells[Math.floor(indices[k] / width)][indices[k] % width] = "#";
  return cells.map((row) => row.join(""));
}

/** Draws a cel with the inverse of a palette (pixel value to character). */
export function celRows(cel: Uint32Array, width: number, palette: Record<string, number>): string[] {
  const names = new Map<number, string>();
  for (const [name, value] of Object.entries(palette)) if (!names.has(value >>> 0)) names.set(value >>> 0, name);
  const rows: string[] = [];
  for (let y = 0; y < cel.length / width; y++) {
    let row = "";
    for (let x = 0; x < width; x++) row += names.get(cel[y * width + x]) ?? "?";
    rows.push(row);
  }
  return rows;
}
