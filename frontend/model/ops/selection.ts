/**
 * The engine's selection operations and everything that works inside the
 * selection on the current cel: rectangle, wand, lasso, invert and content
 * selection, the internal clipboard, clearing, moving the selected pixels,
 * fills, and the colour count and replacement over a cel, a frame or the
 * whole document.
 *
 * Edits of the current cel go through `applyCel`: the changed pixels become
 * one stroke entry that also restores the selection before and after, so
 * undoing a paste or a move puts the pixels and the outline back together.
 */
import type { OpsEngine } from "./types";
import { colorReplacementCost } from "../history";
import { cloneSelection, inSelection, type Selection } from "../selection-region";
import { celBounds } from "../algorithms/bounds";
import { compositeWithChanges } from "../algorithms/canvas-changes";
import { colorIndices, parseReplacementColor, rgbMatches, withRgb } from "../algorithms/colors";
import { fillIndices, type FillMode } from "../algorithms/floodfill";
import { lassoSelection, type LassoPoint } from "../algorithms/lasso";
import { applyPaint, type PaintOperation } from "../algorithms/paint";
import { pasteClipboard } from "../algorithms/paste";
import { clearRegion, extractRegion, moveRegionPixels, type MovedCel } from "../algorithms/region-pixels";
import { combineSelection, invertedSelection, isSelectionMode, translateRegion, type SelectionMode } from "../algorithms/selection";
import { wandSelection } from "../algorithms/wand";

const NO_INDICES = new Int32Array(0);

export type ReplaceScope = "cel" | "frame" | "document";

/** One cel that a colour count or replacement looks at; `pixels` is the live cel. */
export interface ColorTarget {
  frameIndex: number;
  layerIndex: number;
  pixels: Uint32Array;
}

function isWellFormedRegion(region: Selection): boolean {
  const { x, y, width, height, mask } = region;
  return (
    Number.isInteger(x) && Number.isInteger(y) && Number.isInteger(width) && Number.isInteger(height) &&
    width >= 1 && height >= 1 &&
    (mask === undefined || (mask instanceof Uint8Array && mask.length === width * height))
  );
}

export function setSelection(engine: OpsEngine, region: Selection | null, mode: SelectionMode = "replace"): void {
  if (!isSelectionMode(mode)) throw new Error("Invalid selection mode");
  engine.endStroke();
  if (region === null) {
    if (mode !== "replace") return;
    engine.selection = null;
    engine.emit();
    return;
  }
  if (typeof region !== "object" || !isWellFormedRegion(region)) return;
  const { width, height } = engine.document;
  engine.selection = combineSelection(engine.selection, region, width, height, mode);
  engine.emit();
}

export function selectAll(engine: OpsEngine): void {
  setSelection(engine, { x: 0, y: 0, width: engine.document.width, height: engine.document.height });
}

export function selectWand(
  engine: OpsEngine,
  x: number,
  y: number,
  contiguous = true,
  tolerance = 0,
  mode: SelectionMode = "replace",
): void {
  // Computed before the stroke ends (which changes no pixel), so a refused wand leaves the engine as it was.
  const { width, height } = engine.document;
  setSelection(engine, wandSelection(engine.pixels, width, height, x, y, contiguous, tolerance), mode);
}

export function selectLasso(engine: OpsEngine, points: readonly LassoPoint[], mode: SelectionMode = "replace"): void {
  const { width, height } = engine.document;
  setSelection(engine, lassoSelection(points, width, height), mode);
}

export function invertSelection(engine: OpsEngine): void {
  engine.endStroke();
  engine.selection = invertedSelection(engine.selection, engine.document.width, engine.document.height);
  engine.emit();
}

/** Selects the tightest box around the current cel's visible pixels; an empty cel clears the selection. */
export function selectContent(engine: OpsEngine): void {
  const bounds = celBounds(engine.pixels, engine.document.width);
  setSelection(
    engine,
    bounds && { x: bounds.x, y: bounds.y, width: bounds.right - bounds.x + 1, height: bounds.bottom - bounds.y + 1 },
  );
}

/** The rectangle's pixels of the current cel (0 outside its mask); the rectangle lies inside the canvas. */
export function extract(engine: OpsEngine, rect: Selection): Uint32Array {
  return extractRegion(engine.pixels, engine.document.width, rect);
}

/**
 * Writes a whole new current cel as one stroke entry that also records the
 * selection before and after. Refused on a hidden or locked layer and for an
 * array of another size. When no pixel differs the selection still changes,
 * but nothing is recorded.
 */
export function applyCel(engine: OpsEngine, pixels: Uint32Array, selectionAfter: Selection | null | undefined): void {
  const cel = engine.pixels;
  if (!engine.editable || !(pixels instanceof Uint32Array) || pixels.length !== cel.length) return;
  engine.endStroke();
  const before = cloneSelection(engine.selection);
  const after = cloneSelection(selectionAfter === undefined ? engine.selection : selectionAfter);
  for (let i = 0; i < cel.length; i++) if (pixels[i] !== cel[i]) engine.writeStrokePixel(i, pixels[i]);
  engine.selection = after;
  engine.invalidatePainted();
  engine.endStroke({ before, after });
  engine.emit();
}

export function clearPixels(engine: OpsEngine): void {
  if (!engine.editable) return;
  applyCel(engine, clearRegion(engine.pixels, engine.document.width, engine.region), engine.selection);
}

/** Copies the selected pixels of the current cel (the whole cel without a selection), also from a locked or hidden layer. */
export function copySelection(engine: OpsEngine): void {
  const region = engine.region;
  engine.clipboard = {
    x: region.x,
    y: region.y,
    width: region.width,
    height: region.height,
    ...(region.mask ? { mask: region.mask.slice() } : {}),
    pixels: extract(engine, region),
  };
  engine.emit();
}

export function cutSelection(engine: OpsEngine): void {
  if (!engine.editable) return;
  copySelection(engine);
  clearPixels(engine);
}

export function pasteSelection(engine: OpsEngine): void {
  const clipboard = engine.clipboard;
  if (!clipboard || !engine.editable) return;
  const { width, height } = engine.document;
  const { next, selection } = pasteClipboard(engine.pixels, width, height, clipboard, engine.selection);
  applyCel(engine, next, selection);
}

/** The region moved by (dx, dy) and kept inside the canvas. */
export function translated(engine: OpsEngine, dx: number, dy: number): Selection {
  const region = engine.region;
  const moved = translateRegion(region, dx, dy, engine.document.width, engine.document.height);
  return cloneSelection(moved)!;
}

export function movedCel(engine: OpsEngine, dx: number, dy: number): MovedCel {
  const { width, height } = engine.document;
  return moveRegionPixels(engine.pixels, width, height, engine.region, dx, dy);
}

/** The current frame as it would look with the selected pixels moved; nothing changes. */
export function previewMove(engine: OpsEngine, dx: number, dy: number): { pixels: Uint32Array; rect: Selection } {
  const { next, target } = movedCel(engine, dx, dy);
  const change = { frameId: engine.frame.id, layerId: engine.layer.id, pixels: next };
  return { pixels: compositeWithChanges(engine.document, [change], engine.frameIndex), rect: target };
}

export function moveSelection(engine: OpsEngine, dx: number, dy: number): void {
  if (!engine.selection || !engine.editable || !Number.isInteger(dx) || !Number.isInteger(dy)) return;
  const { next, target } = movedCel(engine, dx, dy);
  applyCel(engine, next, target);
}

/** A fill as the canvas asks for it: the preview and the painted fill take the same arguments. */
export type FillArgs = [x: number, y: number, color: number, mode?: FillMode, operation?: PaintOperation, wrap?: boolean];

/** The indices a fill from (x, y) would paint, in painting order; empty on a hidden or locked layer. */
export function previewFill(
  engine: OpsEngine,
  ...[x, y, color, mode = "contiguous", operation = "replace", wrap = false]: FillArgs
): Int32Array {
  if (mode !== "contiguous" && mode !== "global") throw new Error("Invalid fill mode");
  const { width, height } = engine.document;
  const inside = Number.isInteger(x) && Number.isInteger(y) && x >= 0 && y >= 0 && x < width && y < height;
  const cel = engine.pixels;
  const value = inside ? applyPaint(cel[y * width + x], color, operation) : color;
  if (!engine.editable) return NO_INDICES;
  return fillIndices(cel, width, height, x, y, value, mode, engine.selection, wrap);
}

/**
 * Paints the fill into the open stroke; the canvas ends the stroke right
 * after it, so a fill is one history entry. The indices are already inside
 * the canvas and the selection, so they are written without checking again.
 */
export function fill(engine: OpsEngine, ...args: FillArgs): void {
  const indices = previewFill(engine, ...args);
  const [, , color, , operation = "replace"] = args;
  if (indices.length === 0) return;
  engine.paintStrokeIndices(indices, (before) => applyPaint(before, color, operation), engine.pixels, true);
  engine.invalidatePainted();
  engine.emit();
}

/**
 * The cels a colour count or replacement looks at: the current frame for
 * "cel" and "frame", every frame for "document"; every visible unlocked
 * layer, or for "cel" the current layer, and that only when it is visible
 * and unlocked like the others (a hidden or locked layer is never changed).
 */
export function colorTargets(engine: OpsEngine, scope: ReplaceScope): ColorTarget[] {
  if (scope !== "cel" && scope !== "frame" && scope !== "document") throw new Error("Invalid replace scope");
  const { frames, layers } = engine.document;
  const frameIndices = scope === "document" ? frames.map((_, index) => index) : [engine.frameIndex];
  const layerIndices = (scope === "cel" ? [engine.layerIndex] : layers.map((_, index) => index)).filter(
    (index) => layers[index].visible && !layers[index].locked,
  );
  const targets: ColorTarget[] = [];
  for (const frameIndex of frameIndices) {
    for (const layerIndex of layerIndices) {
      targets.push({ frameIndex, layerIndex, pixels: frames[frameIndex].cels[layerIndex] });
    }
  }
  return targets;
}

/** A visible pixel of colour `rgb` (0xRRGGBB) that, for scope "cel", lies in the selection if there is one. */
export function colorMatch(engine: OpsEngine, pixel: number, index: number, rgb: number, scope: ReplaceScope): boolean {
  if (!rgbMatches(pixel, rgb)) return false;
  const selection = engine.selection;
  if (scope !== "cel" || !selection) return true;
  const width = engine.document.width;
  return inSelection(selection, index % width, Math.floor(index / width));
}

/** Each target with the indices of its matching pixels; the selection limits only the scope "cel". */
function matchesByTarget(engine: OpsEngine, from: string, to: string, scope: ReplaceScope) {
  const fromRgb = parseReplacementColor(from);
  const toRgb = parseReplacementColor(to);
  const targets = colorTargets(engine, scope);
  if (fromRgb === toRgb) return { toRgb, matches: [] };
  const selection = scope === "cel" ? engine.selection : null;
  const width = engine.document.width;
  const matches = targets
    .map((target) => ({ target, indices: colorIndices(target.pixels, width, fromRgb, selection) }))
    .filter((match) => match.indices.length > 0);
  return { toRgb, matches };
}

/** How many pixels `replaceColor` would change. */
export function countColor(engine: OpsEngine, from: string, to: string, scope: ReplaceScope): number {
  return matchesByTarget(engine, from, to, scope).matches.reduce((sum, match) => sum + match.indices.length, 0);
}

/**
 * Gives every matching pixel the new red, green and blue, keeping its alpha,
 * as one entry that records only the replaced pixels. The current frame and
 * layer stay as they are, also on undo and redo.
 */
export function replaceColor(engine: OpsEngine, from: string, to: string, scope: ReplaceScope): number {
  const { toRgb, matches } = matchesByTarget(engine, from, to, scope);
  engine.endStroke();
  if (matches.length === 0) return 0;
  const records = matches.map(({ target, indices }) => {
    const olds = new Uint32Array(indices.length);
    for (let k = 0; k < indices.length; k++) olds[k] = target.pixels[indices[k]];
    return {
      frameId: engine.document.frames[target.frameIndex].id,
      layerId: engine.document.layers[target.layerIndex].id,
      indices,
      olds,
    };
  });
  const write = (restore: boolean) => () => {
    for (const record of records) {
      const cel = engine.celById(record.frameId, record.layerId);
      if (!cel) continue;
      for (let k = 0; k < record.indices.length; k++) {
        cel[record.indices[k]] = restore ? record.olds[k] : withRgb(record.olds[k], toRgb);
      }
    }
    engine.invalidate();
  };
  write(false)();
  const count = records.reduce((sum, record) => sum + record.indices.length, 0);
  engine.commit(write(true), write(false), colorReplacementCost(count, records.length), "colorReplacement");
  return count;
}
