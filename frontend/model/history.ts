/**
 * Undo history: the entry record, what each kind of entry costs, and the
 * trimming that keeps the undo stack within its budget.
 *
 * Costs are estimates of the bytes an entry keeps alive. They decide which
 * old entries the budget drops, so they follow fixed formulas per kind rather
 * than measuring memory: the same edits always leave the same undo depth.
 */
import { documentCells, type AnimationTag, type Project } from "./document";
import { selectionMaskBytes, type Selection } from "./selection-region";

/** Most entries on the undo stack. */
export const MAX_HISTORY_ENTRIES = 100;
/**
 * Summed entry costs allowed on the undo stack. Large structural snapshots hit
 * this long before the entry count: at 1024x1024 with 4 layers one snapshot
 * costs half of it.
 */
export const MAX_HISTORY_BYTES = 64 * 1024 * 1024;

/** Every kind of change the engine records; the kind is informative, the actions carry the behaviour. */
export type HistoryKind =
  | "stroke"
  | "snapshot"
  | "canvasChanges"
  | "celOperation"
  | "frameFlip"
  | "colorReplacement"
  | "layerUpdate"
  | "layerVisibility"
  | "duration"
  | "selectedDurations"
  | "tags";

/**
 * One undoable change. The actions own copies of everything they need and
 * never consume them, so an entry can be undone and redone any number of times.
 */
export interface HistoryEntry {
  kind?: HistoryKind;
  undo: () => void;
  redo: () => void;
  /** State number before the change. */
  before: number;
  /** State number the change created. */
  after: number;
  /** Cost counted against `MAX_HISTORY_BYTES`. */
  bytes: number;
  /**
   * Called once when the entry leaves the history for good (trimmed away,
   * dropped with the redo stack or with the whole history). The entry is
   * never applied afterwards, so it may hand its arrays back for reuse.
   */
  dispose?: () => void;
}

/** Tells every entry that it has left the history. */
export function disposeEntries(entries: readonly HistoryEntry[]): void {
  for (const entry of entries) entry.dispose?.();
}

/** Fixed part of a stroke entry's cost. */
export const STROKE_ENTRY_BYTES = 128;
/** Fixed part of each cel recorded by a canvas-changes, cel-operation or frame-flip entry. */
export const CEL_CHANGE_BYTES = 64;
/** Cost of a layer-update entry. */
export const LAYER_UPDATE_BYTES = 1024;
/** Cost per layer whose visibility a visibility entry records. */
export const LAYER_VISIBILITY_BYTES = 320;
/** Cost of a duration entry, and per frame of a selected-durations entry. */
export const DURATION_BYTES = 64;
/** Cost per cel touched by a colour replacement. */
export const COLOR_REPLACEMENT_CEL_BYTES = 64;

/**
 * A stroke: 12 bytes per changed pixel (index, before, after), the masks of
 * the selections it restores (the after-selection only when it is another
 * record than the before-selection) and a fixed overhead.
 */
export function strokeCost(changedPixels: number, before: Selection | null, after: Selection | null): number {
  const afterMask = after === before ? 0 : selectionMaskBytes(after);
  return 12 * changedPixels + selectionMaskBytes(before) + afterMask + STROKE_ENTRY_BYTES;
}

/** A structural snapshot: both whole documents, four bytes per cel pixel. */
export function snapshotCost(before: Project, after: Project): number {
  return (documentCells(before) + documentCells(after)) * 4;
}

/** Canvas changes, cel operations and frame flips: both copies of every recorded cel plus a fixed part per cel. */
export function celChangesCost(cels: Iterable<{ before: ArrayLike<number>; after: ArrayLike<number> }>): number {
  let bytes = 0;
  for (const cel of cels) bytes += (cel.before.length + cel.after.length) * 4 + CEL_CHANGE_BYTES;
  return bytes;
}

/** A colour replacement: index and old value per replaced pixel, a fixed part per cel touched. */
export function colorReplacementCost(replacedPixels: number, celsTouched: number): number {
  return 8 * replacedPixels + COLOR_REPLACEMENT_CEL_BYTES * celsTouched;
}

export function layerVisibilityCost(changedLayers: number): number {
  return LAYER_VISIBILITY_BYTES * changedLayers;
}

export function selectedDurationsCost(selectedFrames: number): number {
  return DURATION_BYTES * selectedFrames;
}

/** A tag change: both lists as JSON text, two bytes per code unit. */
export function tagsCost(before: readonly AnimationTag[], after: readonly AnimationTag[]): number {
  return (JSON.stringify(before).length + JSON.stringify(after).length) * 2;
}

/**
 * Drops the oldest entries until at most `MAX_HISTORY_ENTRIES` remain and
 * their summed cost fits `MAX_HISTORY_BYTES`. The newest entry always stays,
 * even alone over budget: the change just made must stay undoable.
 */
export function trimUndoStack(stack: HistoryEntry[]): void {
  let total = 0;
  for (const entry of stack) total += entry.bytes;
  let drop = 0;
  while (
    stack.length - drop > MAX_HISTORY_ENTRIES ||
    (total > MAX_HISTORY_BYTES && stack.length - drop > 1)
  ) {
    total -= stack[drop].bytes;
    drop++;
  }
  if (drop > 0) disposeEntries(stack.splice(0, drop));
}
