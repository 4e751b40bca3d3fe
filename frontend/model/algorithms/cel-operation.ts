/**
 * The two cel operations on the current layer: "clone" copies the current
 * frame's cel over other frames, "center" moves the content of frames so it
 * sits in the middle of the canvas, either each frame by itself
 * ("individual") or all by one shared shift ("together", which keeps the
 * frames' positions relative to each other). Planning reads the document and
 * lists only the frames that would change; previews composite one frame.
 */
import { compositeFrame } from "../composite";
import type { Project } from "../document";
import { celBounds, centerOffset, type CelBounds } from "./bounds";
import { namesIndex, sameCel } from "./canvas-changes";

export interface CelOperation {
  kind: "clone" | "center";
  /** "current" only for "center". */
  targets: "current" | "selected" | "all";
  /** Only for "center". */
  alignment?: "together" | "individual";
}

export interface CelOperationPlan {
  layerId: string;
  sourceFrameId: string;
  /** Frame indices. */
  targets: number[];
  /** The layer is locked or hidden: nothing may change. */
  blocked: boolean;
  /** The source cel has no pixel with alpha above 0. */
  sourceEmpty: boolean;
  changes: Array<{ frameId: string; pixels: Uint32Array }>;
}

function isValidOperation(operation: CelOperation): boolean {
  if (typeof operation !== "object" || operation === null) return false;
  const { kind, targets, alignment } = operation;
  if (kind === "clone") return targets === "selected" || targets === "all";
  return (
    kind === "center" &&
    (targets === "current" || targets === "selected" || targets === "all") &&
    (alignment === "together" || alignment === "individual")
  );
}

export function planCelOperation(
  document: Project,
  frameIndex: number,
  layerIndex: number,
  selected: readonly number[],
  operation: CelOperation,
): CelOperationPlan {
  const frameCount = document.frames.length;
  if (
    !namesIndex(frameIndex, frameCount) || !namesIndex(layerIndex, document.layers.length) ||
    !Array.isArray(selected) || selected.length === 0 || new Set(selected).size !== selected.length ||
    !selected.every((index) => namesIndex(index, frameCount)) || !isValidOperation(operation)
  ) {
    throw new Error("Invalid cel operation");
  }
  let targets: number[];
  if (operation.targets === "all") targets = document.frames.map((_, index) => index);
  else if (operation.targets === "current") targets = [frameIndex];
  else targets = [...selected].sort((a, b) => a - b);
  if (operation.kind === "clone") targets = targets.filter((index) => index !== frameIndex);

  const layer = document.layers[layerIndex];
  const source = document.frames[frameIndex].cels[layerIndex];
  const plan: CelOperationPlan = {
    layerId: layer.id,
    sourceFrameId: document.frames[frameIndex].id,
    targets,
    blocked: layer.locked || !layer.visible,
    sourceEmpty: celBounds(source, document.width) === null,
    changes: [],
  };
  if (plan.blocked) return plan;

  const celOf = (index: number) => document.frames[index].cels[layerIndex];
  if (operation.kind === "clone") {
    for (const index of targets) {
      if (!sameCel(celOf(index), source)) plan.changes.push({ frameId: document.frames[index].id, pixels: source.slice() });
    }
    return plan;
  }

  const bounds = targets.map((index) => celBounds(celOf(index), document.width));
  const union = operation.alignment === "together" ? unionBounds(bounds) : null;
  targets.forEach((index, k) => {
    const own = bounds[k];
    if (!own) return;
    const shift = centerOffset(union ?? own, document.width, document.height);
    if (shift.x === 0 && shift.y === 0) return;
    const cel = celOf(index);
    const moved = moveBox(cel, document.width, document.height, own, shift.x, shift.y);
    if (!sameCel(moved, cel)) plan.changes.push({ frameId: document.frames[index].id, pixels: moved });
  });
  return plan;
}

function unionBounds(all: Array<CelBounds | null>): CelBounds | null {
  let union: CelBounds | null = null;
  for (const b of all) {
    if (!b) continue;
    if (!union) union = { ...b };
    else {
      union.x = Math.min(union.x, b.x);
      union.y = Math.min(union.y, b.y);
      union.right = Math.max(union.right, b.right);
      union.bottom = Math.max(union.bottom, b.bottom);
    }
  }
  return union;
}

/** An empty cel with the pixels of `box` copied in, moved by (dx, dy); what would leave the canvas is dropped. */
function moveBox(cel: Uint32Array, width: number, height: number, box: CelBounds, dx: number, dy: number): Uint32Array {
  const out = new Uint32Array(cel.length);
  const x0 = Math.max(box.x, -dx);
  const x1 = Math.min(box.right + 1, width - dx);
  if (x0 >= x1) return out;
  for (let y = Math.max(box.y, -dy); y <= Math.min(box.bottom, height - 1 - dy); y++) {
    out.set(cel.subarray(y * width + x0, y * width + x1), (y + dy) * width + x0 + dx);
  }
  return out;
}

/** The composite of one frame with the plan's change for it (if any) in place of the plan's layer. */
export function previewCelOperationFrame(document: Project, plan: CelOperationPlan, frameIndex: number): Uint32Array {
  const frame = document.frames[frameIndex];
  const change = plan.changes.find((c) => c.frameId === frame.id);
  const layer = document.layers.findIndex((l) => l.id === plan.layerId);
  if (!change || layer < 0) return compositeFrame(document, frameIndex);
  const cels = frame.cels.slice();
  cels[layer] = change.pixels;
  return compositeFrame({ ...document, frames: [{ ...frame, cels }] }, 0);
}
