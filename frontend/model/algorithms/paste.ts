/**
 * Pasting the internal clipboard into a cel. The block is the clipboard
 * cropped to the canvas; it goes to the selection's corner, or back where it
 * was copied from, pulled in so that it lies inside the canvas, and is
 * composited over the cel. The new selection is the pasted block, so the
 * pasted pixels can be moved at once.
 */
import type { ClipboardContent, Selection } from "../selection-region";
import { blendBlockInto } from "./region-pixels";
import { combineSelection } from "./selection";

export interface PasteResult {
  next: Uint32Array;
  /** The pasted block in normal form (null only when the clipboard's mask selects none of the block). */
  selection: Selection | null;
}

export function pasteClipboard(
  pixels: Uint32Array,
  width: number,
  height: number,
  clipboard: ClipboardContent,
  selection: Selection | null,
): PasteResult {
  const blockWidth = Math.min(clipboard.width, width);
  const blockHeight = Math.min(clipboard.height, height);
  const x = Math.min(Math.max(selection ? selection.x : clipboard.x, 0), width - blockWidth);
  const y = Math.min(Math.max(selection ? selection.y : clipboard.y, 0), height - blockHeight);
  const block: Selection = { x, y, width: blockWidth, height: blockHeight };
  if (clipboard.mask) {
    const mask = new Uint8Array(blockWidth * blockHeight);
    for (let r = 0; r < blockHeight; r++) {
      mask.set(clipboard.mask.subarray(r * clipboard.width, r * clipboard.width + blockWidth), r * blockWidth);
    }
    block.mask = mask;
  }
  const next = pixels.slice();
  blendBlockInto(next, width, clipboard.pixels, block, clipboard.mask, clipboard.width);
  return { next, selection: combineSelection(null, block, width, height, "replace") };
}
