/**
 * The engine's geometric operations: flipping and turning the selected
 * pixels, whole-cel changes over a canvas scope (move, exact replace, flips
 * and quarter turns), the timeline's batch flip, resizing, and the clone and
 * center cel operations.
 *
 * Whole-cel changes are computed first (so a refused request raises before
 * the open stroke is ended) and compared with the present cels, so only
 * cels that really change are recorded; one entry holds a copy of
 * each changed cel before and after, and restores the frame view and the
 * current layer with it.
 */
import type { OpsEngine } from "./types";
import { celChangesCost, type HistoryKind } from "../history";
import { cloneSelection } from "../selection-region";
import {
  compositeWithChanges,
  exactReplaceCels,
  moveCanvasCels,
  sameCel,
  transformCanvasCels,
  type CanvasChange,
  type CanvasMoveScope,
  type CanvasScope,
  type CanvasTransformRequest,
} from "../algorithms/canvas-changes";
import { planCelOperation, type CelOperation } from "../algorithms/cel-operation";
import { flipCel } from "../algorithms/flip";
import { isValidResize, resizeProject, type ResizeRequest } from "../algorithms/resize";
import { isSelectionTransformKind, transformRegionPixels, type SelectionTransformKind } from "../algorithms/selection-transform";
import { applyCel } from "./selection";

export type FrameFlipScope = "layer" | "editable";
export type FrameFlipAxis = "horizontal" | "vertical";

/**
 * What becomes of the pixel selection when recorded cel changes are applied:
 * kept as it was captured, cleared on apply and redo only, or always cleared.
 */
type SelectionRule = "keep" | "clearForward" | "clearAlways";

/** Flips or turns the selected pixels (the whole cel without a selection); the selection follows the pixels. */
export function transform(engine: OpsEngine, kind: SelectionTransformKind): void {
  if (!isSelectionTransformKind(kind) || !engine.editable) return;
  if ((kind === "rotate" || kind === "rotateCCW") && !engine.canRotate) return;
  const { width, height } = engine.document;
  const { next, target } = transformRegionPixels(engine.pixels, width, height, engine.region, kind);
  applyCel(engine, next, engine.selection ? target : null);
}

/**
 * Applies whole-cel changes as one entry. The frame view and the current
 * layer are put back on apply, undo and redo; composites are all dropped.
 */
function recordCelChanges(engine: OpsEngine, changes: readonly CanvasChange[], rule: SelectionRule, kind: HistoryKind): number {
  // A change planned against an earlier document (a cel since deleted, another
  // canvas size) is dropped rather than written into the wrong place.
  const records = changes.flatMap((change) => {
    const cel = engine.celById(change.frameId, change.layerId);
    if (!cel || !(change.pixels instanceof Uint32Array) || change.pixels.length !== cel.length) return [];
    return [{ frameId: change.frameId, layerId: change.layerId, before: cel.slice(), after: change.pixels.slice() }];
  });
  if (records.length === 0) return 0;
  const view = engine.frameView();
  const layerId = engine.layer.id;
  const selection = cloneSelection(engine.selection);
  const apply = (forward: boolean) => () => {
    for (const record of records) engine.celById(record.frameId, record.layerId)?.set(forward ? record.after : record.before);
    engine.restoreFrameView(view);
    const layerIndex = engine.findLayerIndex(layerId);
    if (layerIndex >= 0) engine.setCurrent(engine.frameIndex, layerIndex);
    const clear = rule === "clearAlways" || (rule === "clearForward" && forward);
    engine.selection = clear ? null : cloneSelection(selection);
    engine.invalidate();
  };
  apply(true)();
  engine.commit(apply(false), apply(true), celChangesCost(records), kind);
  return records.length;
}

/** Applies whole-cel changes as one entry; `clearSelection` drops the selection on apply and redo (undo brings it back). */
export function applyCanvasChanges(engine: OpsEngine, changes: readonly CanvasChange[], clearSelection: boolean): number {
  return recordCelChanges(engine, changes, clearSelection ? "clearForward" : "keep", "canvasChanges");
}

/** The current frame as it would look after `moveCanvas`; the document and the composite cache are not touched. */
export function previewCanvasMove(engine: OpsEngine, dx: number, dy: number, scope: CanvasMoveScope): Uint32Array {
  const changes = engine.editable
    ? moveCanvasCels(engine.document, engine.frameIndex, engine.layerIndex, engine.selectedFrameIndices, dx, dy, {
        ...scope,
        frames: "current",
      })
    : [];
  return compositeWithChanges(engine.document, changes, engine.frameIndex);
}

export function moveCanvas(engine: OpsEngine, dx: number, dy: number, scope: CanvasMoveScope): number {
  const changes = moveCanvasCels(engine.document, engine.frameIndex, engine.layerIndex, engine.selectedFrameIndices, dx, dy, scope);
  engine.endStroke();
  return engine.editable ? applyCanvasChanges(engine, changes, true) : 0;
}

/** Flips or turns whole cels of the scope; the scope alone decides which cels change, whatever the current layer. */
export function transformCanvas(engine: OpsEngine, request: CanvasTransformRequest): number {
  const changes = transformCanvasCels(engine.document, engine.frameIndex, engine.layerIndex, engine.selectedFrameIndices, request);
  engine.endStroke();
  return applyCanvasChanges(engine, changes, true);
}

/** Replaces the exact value found at (x, y) of the current cel by `color` in every cel of the scope; the selection stays. */
export function replaceExactAt(engine: OpsEngine, x: number, y: number, color: number, scope: CanvasScope): number {
  const changes = exactReplaceCels(engine.document, engine.frameIndex, engine.layerIndex, engine.selectedFrameIndices, x, y, color, scope);
  engine.endStroke();
  return engine.editable ? applyCanvasChanges(engine, changes, false) : 0;
}

/** The visible, unlocked layers a batch flip touches: only the current one for "layer". */
export function frameFlipLayers(engine: OpsEngine, scope: FrameFlipScope): number[] {
  if (scope !== "layer" && scope !== "editable") throw new Error("Invalid frame flip scope");
  const layers = engine.document.layers;
  const candidates = scope === "layer" ? [engine.layerIndex] : layers.map((_, index) => index);
  return candidates.filter((index) => layers[index].visible && !layers[index].locked);
}

export function canFlipSelectedFrames(engine: OpsEngine, scope: FrameFlipScope): boolean {
  return frameFlipLayers(engine, scope).length > 0;
}

/** Mirrors the cels of the selected frames; the selection is cleared on apply, undo and redo alike. */
export function flipSelectedFrames(engine: OpsEngine, axis: FrameFlipAxis, scope: FrameFlipScope = "layer"): number {
  if (axis !== "horizontal" && axis !== "vertical") throw new Error("Invalid frame flip axis");
  const layerIndices = frameFlipLayers(engine, scope);
  engine.endStroke();
  const { width, height, frames, layers } = engine.document;
  const changes: CanvasChange[] = [];
  for (const frameIndex of engine.selectedFrameIndices) {
    for (const layerIndex of layerIndices) {
      const cel = frames[frameIndex].cels[layerIndex];
      const flipped = flipCel(cel, width, height, axis);
      if (!sameCel(flipped, cel)) changes.push({ frameId: frames[frameIndex].id, layerId: layers[layerIndex].id, pixels: flipped });
    }
  }
  return recordCelChanges(engine, changes, "clearAlways", "frameFlip");
}

/**
 * Resizes the canvas or scales the artwork as one structural entry (which
 * clears the selection). Answers false, changing nothing, when the size stays
 * and nothing would move.
 */
export function resize(engine: OpsEngine, request: ResizeRequest): boolean {
  const document = engine.document;
  if (!isValidResize(document, request)) throw new Error("Invalid resize dimensions or capacity");
  const sameSize = request.width === document.width && request.height === document.height;
  if (sameSize && (request.mode === "scale" || (request.offsetX === 0 && request.offsetY === 0))) return false;
  engine.endStroke();
  const resized = resizeProject(document, request);
  engine.structure(() => {
    engine.document = resized;
  });
  return true;
}

/**
 * Runs a clone or center operation on the current layer over the planned
 * frames as one entry; the selection is cleared on apply, undo and redo.
 */
export function applyCelOperation(engine: OpsEngine, operation: CelOperation): number {
  const plan = planCelOperation(engine.document, engine.frameIndex, engine.layerIndex, engine.selectedFrameIndices, operation);
  engine.endStroke();
  const changes = plan.changes.map((change) => ({ frameId: change.frameId, layerId: plan.layerId, pixels: change.pixels }));
  return recordCelChanges(engine, changes, "clearAlways", "celOperation");
}
