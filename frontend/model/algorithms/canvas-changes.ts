/**
 * Changes of whole cels over a canvas scope: the current, selected or all
 * frames times the current or every editable layer. Each function reads the
 * document and answers the new pixels of only the cels that would change, as
 * `CanvasChange` records found again later by frame and layer id, so the
 * engine can apply them as one undoable step and unchanged cels cost no
 * history bytes. Nothing here changes the document.
 */
import { compositeFrame } from "../composite";
import type { Project } from "../document";
import { transformCel, isCelTransformKind, type CelTransformKind } from "./cel-transform";
import { checkCanvasShift, shiftCel } from "./shift";
import { isIntegerIn } from "../values";

export interface CanvasScope {
  frames: "current" | "selected" | "all";
  layers: "current" | "editable";
}

export interface CanvasMoveScope extends CanvasScope {
  wrap: boolean;
}

export interface CanvasTransformRequest extends CanvasScope {
  kind: CelTransformKind;
}

/** One cel named by frame and layer id, with its new (or, from `canvasTargets`, its present) pixels. */
export interface CanvasChange {
  frameId: string;
  layerId: string;
  pixels: Uint32Array;
}

/** Whether `index` is an integer position in a list of `length` entries. */
export function namesIndex(index: unknown, length: number): index is number {
  return isIntegerIn(index, 0, length - 1);
}

/** The live cels of the scope, frames outermost, layers bottom to top. */
export function canvasTargets(
  document: Project,
  frameIndex: number,
  layerIndex: number,
  selected: readonly number[],
  scope: CanvasScope,
): CanvasChange[] {
  if (
    !namesIndex(frameIndex, document.frames.length) || !namesIndex(layerIndex, document.layers.length) ||
    typeof scope !== "object" || scope === null ||
    (scope.frames !== "current" && scope.frames !== "selected" && scope.frames !== "all") ||
    (scope.layers !== "current" && scope.layers !== "editable")
  ) {
    throw new Error("Invalid canvas scope");
  }
  let frames: number[];
  if (scope.frames === "all") frames = document.frames.map((_, index) => index);
  else if (scope.frames === "current") frames = [frameIndex];
  else {
    if (!Array.isArray(selected)) throw new Error("Invalid target frame");
    frames = [];
    for (const index of selected) {
      if (!namesIndex(index, document.frames.length)) throw new Error("Invalid target frame");
      if (!frames.includes(index)) frames.push(index);
    }
  }
  const editable = (index: number) => document.layers[index].visible && !document.layers[index].locked;
  const layers =
    scope.layers === "current"
      ? editable(layerIndex) ? [layerIndex] : []
      : document.layers.map((_, index) => index).filter(editable);
  const targets: CanvasChange[] = [];
  for (const f of frames) {
    const frame = document.frames[f];
    for (const l of layers) targets.push({ frameId: frame.id, layerId: document.layers[l].id, pixels: frame.cels[l] });
  }
  return targets;
}

export function sameCel(a: Uint32Array, b: Uint32Array): boolean {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
  return true;
}

/** Each target mapped through `change`, keeping only the cels that come out different. */
function changedCels(targets: CanvasChange[], change: (pixels: Uint32Array) => Uint32Array | null): CanvasChange[] {
  const changes: CanvasChange[] = [];
  for (const target of targets) {
    const pixels = change(target.pixels);
    if (pixels && !sameCel(pixels, target.pixels)) changes.push({ ...target, pixels });
  }
  return changes;
}

export function moveCanvasCels(
  document: Project,
  frameIndex: number,
  layerIndex: number,
  selected: readonly number[],
  dx: number,
  dy: number,
  scope: CanvasMoveScope,
): CanvasChange[] {
  const targets = canvasTargets(document, frameIndex, layerIndex, selected, scope);
  // Checked before the targets are walked, so an empty scope refuses the same arguments.
  checkCanvasShift(dx, dy, scope.wrap);
  return changedCels(targets, (pixels) => shiftCel(pixels, document.width, document.height, dx, dy, scope.wrap));
}

/**
 * Every target cel that holds the value found at (x, y) of the current cel,
 * with each pixel exactly equal to it replaced by `value`. Exact: two
 * transparent pixels with different colour bits are different values.
 */
export function exactReplaceCels(
  document: Project,
  frameIndex: number,
  layerIndex: number,
  selected: readonly number[],
  x: number,
  y: number,
  value: number,
  scope: CanvasScope,
): CanvasChange[] {
  const targets = canvasTargets(document, frameIndex, layerIndex, selected, scope);
  if (
    !namesIndex(x, document.width) || !namesIndex(y, document.height) ||
    !Number.isInteger(value) || value < 0 || value > 0xffffffff
  ) {
    throw new Error("Invalid replacement");
  }
  const old = document.frames[frameIndex].cels[layerIndex][y * document.width + x];
  if (old === value) return [];
  return changedCels(targets, (pixels) => {
    if (!pixels.includes(old)) return null;
    const next = pixels.slice();
    for (let i = 0; i < next.length; i++) if (next[i] === old) next[i] = value;
    return next;
  });
}

export function transformCanvasCels(
  document: Project,
  frameIndex: number,
  layerIndex: number,
  selected: readonly number[],
  request: CanvasTransformRequest,
): CanvasChange[] {
  if (typeof request !== "object" || request === null || !isCelTransformKind(request.kind)) {
    throw new Error("Invalid transform kind");
  }
  const targets = canvasTargets(document, frameIndex, layerIndex, selected, request);
  return changedCels(targets, (pixels) => transformCel(pixels, document.width, document.height, request.kind));
}

/**
 * The composite of one frame with the listed cels of that frame substituted;
 * only that frame is composited and the document is not touched.
 */
export function compositeWithChanges(document: Project, changes: readonly CanvasChange[], frameIndex: number): Uint32Array {
  const frame = document.frames[frameIndex];
  const cels = frame.cels.map((cel, layer) => {
    const change = changes.find((c) => c.frameId === frame.id && c.layerId === document.layers[layer].id);
    return change ? change.pixels : cel;
  });
  return compositeFrame({ ...document, frames: [{ ...frame, cels }] }, 0);
}
