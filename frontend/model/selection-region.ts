/**
 * The pixel selection as the engine stores it, and the internal clipboard
 * record. Kept apart from the engine so that rasterisers and the stroke
 * machinery can test membership without importing the engine.
 *
 * Normal form (produced by the selection algorithms): the box lies inside the
 * canvas, it is the tightest box around the selected pixels, and `mask` is
 * present exactly when the selected pixels do not fill the box.
 */

/** A region of the canvas; null stands for "nothing selected" wherever a selection is held. */
export interface Selection {
  x: number;
  y: number;
  width: number;
  height: number;
  /** width x height bytes, row by row over the box: 1 selected, 0 not; absent when every pixel is selected. */
  mask?: Uint8Array;
}

/** The engine's internal clipboard: the copied box with its mask and the cel's pixels inside it (0 outside the mask). */
export interface ClipboardContent {
  x: number;
  y: number;
  width: number;
  height: number;
  mask?: Uint8Array;
  pixels: Uint32Array;
}

/** Whether (x, y) lies in the box and, when there is a mask, its mask byte is set. */
export function inSelection(selection: Selection, x: number, y: number): boolean {
  const column = x - selection.x;
  const row = y - selection.y;
  if (column < 0 || row < 0 || column >= selection.width || row >= selection.height) return false;
  return !selection.mask || selection.mask[row * selection.width + column] !== 0;
}

/**
 * A copy that owns its mask. The engine stores and hands to history entries
 * only such copies, so no two holders ever share a mask.
 */
export function cloneSelection(selection: Selection | null): Selection | null {
  if (!selection) return null;
  const copy: Selection = { x: selection.x, y: selection.y, width: selection.width, height: selection.height };
  if (selection.mask) copy.mask = selection.mask.slice();
  return copy;
}

/** Bytes a selection's mask holds (0 without a selection or a mask); counted by history costs. */
export function selectionMaskBytes(selection: Selection | null): number {
  return selection?.mask ? selection.mask.byteLength : 0;
}
