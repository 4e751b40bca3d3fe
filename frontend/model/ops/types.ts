/**
 * The engine as its operations see it, and the records the two exchange. The
 * operations in this folder are functions taking the engine; they know it
 * only through `OpsEngine`, which the engine implements, so the engine
 * imports the operations and nothing here imports the engine back.
 */
import type { Frame, Layer, Project } from "../document";
import type { HistoryKind } from "../history";
import type { ClipboardContent, Selection } from "../selection-region";
import type { PendingPixels, PixelPerfectStroke } from "../stroke";

/** The timeline's frame selection, captured before changes that reorder frames and restored by their undo and redo. */
export interface FrameView {
  /** The current frame's id. */
  active: string;
  /** Ids of the selected frames. */
  selected: string[];
  /** The fixed end of range selections. */
  anchor: string;
}

/** A pixel-perfect stroke in progress with the paint it lays down. */
export interface PerfectStrokeState {
  path: PixelPerfectStroke;
  color: number;
  operation: "over" | "replace" | "erase";
}

/** The selection before and after a stroke that also moves or replaces the selection. */
export interface SelectionChange {
  before: Selection | null;
  after: Selection | null;
}

/** What an operation reads and changes of the engine; each member is documented on the engine. */
export interface OpsEngine {
  document: Project;
  selection: Selection | null;
  clipboard: ClipboardContent | null;
  perfectStroke: PerfectStrokeState | null;
  readonly pending: PendingPixels;
  readonly stateId: number;
  readonly getRevision: () => number;

  readonly frameIndex: number;
  readonly layerIndex: number;
  readonly frame: Frame;
  readonly layer: Layer;
  readonly pixels: Uint32Array;
  readonly editable: boolean;
  readonly region: Selection;
  readonly canRotate: boolean;
  readonly selectedFrameIndices: number[];

  emit(): void;
  invalidate(frameId?: string): void;
  invalidatePainted(): void;
  findLayerIndex(layerId: string): number;
  celById(frameId: string, layerId: string): Uint32Array | null;
  setCurrent(frameIndex: number, layerIndex: number): void;
  frameView(): FrameView;
  restoreFrameView(view: FrameView): void;
  commit(undo: () => void, redo: () => void, bytes: number, kind?: HistoryKind, dispose?: () => void): void;
  beginStroke(): void;
  setPixel(x: number, y: number, value: number): void;
  writeStrokePixel(index: number, value: number, cel?: Uint32Array): void;
  paintStrokeIndices(indices: Int32Array, paint: (before: number) => number, cel?: Uint32Array, distinct?: boolean): void;
  reserveStroke(count: number): void;
  strokeBase(index: number, cel?: Uint32Array): number;
  endStroke(selectionChange?: SelectionChange): void;
  structure(mutate: () => void): void;
}
