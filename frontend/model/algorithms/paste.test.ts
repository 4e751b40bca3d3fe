import { describe, expect, it } from "vitest";
import type { ClipboardContent, Selection } from "../selection-region";
import { pasteClipboard } from "./paste";
import { celFromRows, celRows, selectionRows } from "./test-fixtures";

const palette = { ".": 0, a: 0xaa0000ff, b: 0x00bb00ff, h: 0xffffff80, w: 0xffffffff, x: 0x000000ff };

describe("pasteClipboard", () => {
  it("pastes the top-left canvas-sized part of a larger clipboard at (0, 0)", () => {
    const clip: ClipboardContent = { x: 3, y: 3, width: 40, height: 40, pixels: new Uint32Array(1600).map((_, i) => i + 1) };
    const { next, selection } = pasteClipboard(new Uint32Array(32 * 32), 32, 32, clip, null);
    expect(selection).toEqual({ x: 0, y: 0, width: 32, height: 32 });
    expect([next[0], next[31], next[32], next[32 * 32 - 1]]).toEqual([1, 32, 41, 31 * 40 + 32]);
  });

  const placements: Array<{ name: string; selection: Selection | null; at: [number, number] }> = [
    { name: "at the selection's corner", selection: { x: 10, y: 10, width: 1, height: 1 }, at: [10, 10] },
    { name: "pulled in when the selection's corner would not fit", selection: { x: 14, y: 12, width: 2, height: 2 }, at: [12, 12] },
    { name: "back where it was copied without a selection", selection: null, at: [5, 6] },
  ];
  it.each(placements)("places the block $name", ({ selection, at }) => {
    const clip: ClipboardContent = { x: 5, y: 6, width: 4, height: 3, pixels: new Uint32Array(12).fill(0xff) };
    const result = pasteClipboard(new Uint32Array(16 * 15), 16, 15, clip, selection);
    expect(result.selection).toEqual({ x: at[0], y: at[1], width: 4, height: 3 });
  });

  it("composites selected clipboard pixels only and selects the masked block", () => {
    const cel = celFromRows(["xxxx", "xxxx", "bbbb"], palette);
    const clip: ClipboardContent = {
      x: 0, y: 0, width: 3, height: 2,
      mask: Uint8Array.from([1, 1, 0, 0, 1, 1]),
      pixels: celFromRows(["ah.", ".wa"], palette),
    };
    const { next, selection } = pasteClipboard(cel, 4, 3, clip, { x: 1, y: 1, width: 1, height: 1 });
    expect(selectionRows(selection, 4, 3)).toEqual(["....", ".##.", "..##"]);
    const rows = celRows(next, 4, { ...palette, g: 0x808080ff });
    expect(rows).toEqual(["xxxx", "xagx", "bbwa"]);
  });

  it("crops the mask to the block when the clipboard is wider than the canvas", () => {
    const clip: ClipboardContent = {
      x: 0, y: 0, width: 3, height: 2,
      mask: Uint8Array.from([0, 1, 1, 1, 1, 0]),
      pixels: new Uint32Array(6).fill(0xaa0000ff),
    };
    const { selection } = pasteClipboard(new Uint32Array(4), 2, 2, clip, null);
    expect(selectionRows(selection, 2, 2)).toEqual([".#", "##"]);
  });
});
