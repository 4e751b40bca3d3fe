/**
 * Drag data of the timeline's frames and the layer list. A drop is only
 * trusted when it carries this engine's token (so it came from this window)
 * and the current document epoch (so it was not started before another
 * document replaced the one it names).
 */
import type { EditorEngine } from "../model/engine";

export const FRAME_DRAG_TYPE = "application/x-kadro-frame";
export const LAYER_DRAG_TYPE = "application/x-kadro-layer";

export interface DragPayload {
  id: string;
  token: string;
  epoch: number;
}

type DragSource = Pick<EditorEngine, "dragToken" | "documentEpoch">;

export function dragPayload(engine: DragSource, id: string): string {
  const payload: DragPayload = { id, token: engine.dragToken, epoch: engine.documentEpoch };
  return JSON.stringify(payload);
}

/** The dragged item's id when the text is a drag object of this engine and document, else null. */
export function acceptedDragId(engine: DragSource, text: string): string | null {
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return null;
  }
  if (value === null || typeof value !== "object") return null;
  const { id, token, epoch } = value as Partial<DragPayload>;
  if (typeof id !== "string" || token !== engine.dragToken || epoch !== engine.documentEpoch) return null;
  return id;
}

/** Whether a drag offers the given type (the data itself is hidden until the drop). */
export function dragOffers(types: readonly string[] | DOMStringList | undefined, type: string): boolean {
  if (!types) return false;
  return Array.from(types as ArrayLike<string>).includes(type);
}
