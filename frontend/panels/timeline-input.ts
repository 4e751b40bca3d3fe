/**
 * The small decisions of the frames and layers panels, kept apart from the
 * components so they can be checked case by case: how a click's modifiers
 * pick a selection mode, where a navigation key goes, what a number field
 * accepts, and what the duration field shows for a selection.
 */
import type { FrameSelectMode } from "../model/engine";
import type { Frame } from "../model/document";
import { isIntegerIn } from "../model/values";

export interface ClickModifiers {
  shiftKey: boolean;
  ctrlKey: boolean;
  metaKey: boolean;
}

export function frameClickMode({ shiftKey, ctrlKey, metaKey }: ClickModifiers): FrameSelectMode {
  const command = ctrlKey || metaKey;
  if (shiftKey && command) return "addRange";
  if (shiftKey) return "range";
  if (command) return "toggle";
  return "single";
}

/** The index a navigation key moves to in a list of `count`, clamped; null for other keys. */
export function stepTarget(key: string, current: number, count: number, previousKey: string, nextKey: string): number | null {
  if (count < 1) return null;
  let target: number;
  if (key === "Home") target = 0;
  else if (key === "End") target = count - 1;
  else if (key === previousKey) target = current - 1;
  else if (key === nextKey) target = current + 1;
  else return null;
  return Math.max(0, Math.min(count - 1, target));
}

/** The integer a number field's text holds when it lies in min..max, else null. */
export function integerInRange(text: string, min: number, max: number): number | null {
  const trimmed = text.trim();
  if (trimmed === "") return null;
  const value = Number(trimmed);
  return isIntegerIn(value, min, max) ? value : null;
}

/** The duration the field shows: the one all selected frames share, or empty when they differ. */
export function commonDurationText(frames: readonly Pick<Frame, "durationMs">[]): string {
  if (frames.length === 0) return "";
  const first = frames[0].durationMs;
  return frames.every((frame) => frame.durationMs === first) ? String(first) : "";
}

/** Changes whenever the selected frames or any of their durations change: the field is rebuilt then. */
export function selectionKey(frames: readonly Pick<Frame, "id" | "durationMs">[]): string {
  return frames.map((frame) => `${frame.id}:${frame.durationMs}`).join(",");
}

/** The frame counter: at least two digits. */
export function frameCounter(count: number): string {
  return String(count).padStart(2, "0");
}
