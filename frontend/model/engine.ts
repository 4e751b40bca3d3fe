/**
 * The editing engine: the one object per editor window that owns the open
 * document and everything editing changes — the current frame and layer, the
 * frame selection, the pixel selection, the internal clipboard, the stroke in
 * progress, the bounded undo and redo history, the state numbers that say
 * whether the document is saved, and a cache of composited frames.
 *
 * Components read its fields and derived properties, call its operations and
 * re-render on its notifications (`subscribe`, `getRevision`); the engine
 * never calls the interface except through those listeners.
 *
 * Adding an operation (painting, selection and canvas operations live in
 * `frontend/model/ops/*.ts` as functions taking the engine, which they see as
 * `OpsEngine` from `./ops/types`; the class holds only a one-line wrapper
 * for each, in the section at the end):
 *
 * 1. Refuse bad arguments first, changing nothing and notifying nothing
 *    (or throw the operation's fixed "Invalid …" text).
 * 2. Call `engine.endStroke()` before changing anything, unless the operation
 *    feeds the open stroke.
 * 3. Change the current frame or layer only through `engine.setCurrent`, which
 *    ends the open stroke first and clears the pixel selection when the cel
 *    changes.
 * 4. Record the change:
 *    - pixels of the current cel: write them with `engine.setPixel` (checked)
 *      or `engine.writeStrokePixel` (index already checked), reading the value
 *      before the stroke with `engine.strokeBase`; then `engine.endStroke()`
 *      (or leave the stroke open for the canvas to end);
 *    - a whole-document change: `engine.structure(mutate)`;
 *    - anything else: apply it, then `engine.commit(undo, redo, bytes, kind)`
 *      with a cost from `./history` (`celChangesCost`, `colorReplacementCost`, …).
 *      Undo and redo actions must copy what they install, never hand out
 *      their stored arrays.
 * 5. Drop stale composites: `engine.invalidatePainted()` after painting
 *    through the stroke writers, `engine.invalidate(frameId)` for one frame,
 *    `engine.invalidate()` for all.
 * 6. Notify with `engine.emit()` unless `commit` already did.
 */
import { blendCelInto, isBlendMode } from "./blend";
import { compositeFrame, recompositeRange } from "./composite";
import {
  MAX_DOCUMENT_PIXELS,
  MAX_FRAMES,
  MAX_FRAME_DURATION_MS,
  MAX_LAYERS,
  MAX_NAME_LENGTH,
  MAX_TAGS,
  MAX_TAG_NAME_LENGTH,
  MIN_FRAME_DURATION_MS,
  TAG_DIRECTIONS,
  cloneProject,
  createCel,
  createLayer,
  createProject,
  newId,
  type AnimationTag,
  type BlendMode,
  type Frame,
  type Layer,
  type Project,
  type TagDirection,
} from "./document";
import {
  DURATION_BYTES,
  LAYER_UPDATE_BYTES,
  disposeEntries,
  layerVisibilityCost,
  selectedDurationsCost,
  snapshotCost,
  strokeCost,
  tagsCost,
  trimUndoStack,
  type HistoryEntry,
  type HistoryKind,
} from "./history";
import { cloneSelection, inSelection, type ClipboardContent, type Selection } from "./selection-region";
import { PendingPixels } from "./stroke";
import { normalizeName, toWellFormedText, trimTagName } from "./text";
import * as paintOps from "./ops/paint";
import type { BrushOptions } from "./algorithms/brush";
import type { PaintColor, PaintOperation, ToneMode } from "./algorithms/paint";
import * as selectionOps from "./ops/selection";
import * as canvasOps from "./ops/canvas";
import type { FrameView, OpsEngine, PerfectStrokeState, SelectionChange } from "./ops/types";
import type { ColorTarget, ReplaceScope } from "./ops/selection";
import type { FrameFlipAxis, FrameFlipScope } from "./ops/canvas";
import type { LassoPoint } from "./algorithms/lasso";
import type { MovedCel } from "./algorithms/region-pixels";
import type { SelectionMode } from "./algorithms/selection";
import type { SelectionTransformKind } from "./algorithms/selection-transform";
import type { CanvasChange, CanvasMoveScope, CanvasScope, CanvasTransformRequest } from "./algorithms/canvas-changes";
import type { ResizeRequest } from "./algorithms/resize";
import type { CelOperation } from "./algorithms/cel-operation";
import { isIntegerIn } from "./values";

export type { ClipboardContent, Selection } from "./selection-region";
export { cloneSelection, inSelection } from "./selection-region";

/** Pixel indices [from, to) of a frame. */
export interface PixelRange {
  from: number;
  to: number;
}

/** A dropped composite, still right outside the pixels [from, to). */
interface StaleComposite extends PixelRange {
  image: Uint32Array;
}

/** Blends composites away from the page's thread (see `compositeAtHand`). */
export interface BackgroundCompositor {
  /** Whether it takes this frame's composite now; the page makes those it does not take. */
  takes(document: Project, frameIndex: number): boolean;
  /** The frame's composite as the document is at the call; rejects when it cannot be made. */
  composite(document: Project, frameIndex: number): Promise<Uint32Array>;
  /** Gets ready ahead of composites that may soon be asked for (a document being opened). */
  warm(): void;
}

export type FrameSelectMode = "single" | "toggle" | "range" | "addRange";

/** An image added as a layer. */
export interface LayerImage {
  name: string;
  width: number;
  height: number;
  pixels: ArrayLike<number>;
}

/** Layer fields `updateLayer` may change. */
export interface LayerPatch {
  name?: string;
  visible?: boolean;
  locked?: boolean;
  opacity?: number;
  blendMode?: BlendMode;
}

/** What a structural snapshot restores. */
interface DocumentSnapshot {
  document: Project;
  frameIndex: number;
  layerIndex: number;
  view: FrameView;
}

const FRAME_SELECT_MODES: readonly string[] = ["single", "toggle", "range", "addRange"];

function isDuration(ms: unknown): ms is number {
  return isIntegerIn(ms, MIN_FRAME_DURATION_MS, MAX_FRAME_DURATION_MS);
}

function copyTags(tags: readonly AnimationTag[]): AnimationTag[] {
  return tags.map((tag) => ({ ...tag, frameIds: tag.frameIds.slice() }));
}

function sameTags(a: readonly AnimationTag[], b: readonly AnimationTag[]): boolean {
  if (a.length !== b.length) return false;
  return a.every((tag, i) => {
    const other = b[i];
    return (
      tag.id === other.id &&
      tag.name === other.name &&
      tag.direction === other.direction &&
      tag.frameIds.length === other.frameIds.length &&
      tag.frameIds.every((id, k) => id === other.frameIds[k])
    );
  });
}

function moveItem<T>(list: T[], from: number, to: number): void {
  const [item] = list.splice(from, 1);
  list.splice(to, 0, item);
}

export class EditorEngine implements OpsEngine {
  /** The open document, owned by the engine and changed in place by its operations. */
  document: Project;
  private currentFrame = 0;
  private currentLayer = 0;
  /** Grows each time `replace` installs another document. */
  documentEpoch = 0;
  /** The pixel selection on the current cel; null when nothing is selected. */
  selection: Selection | null = null;
  /** Put into frame and layer drag data; a drop carrying another token came from another window. */
  readonly dragToken: string = newId();
  /** Ids of the frames selected in the timeline; never empty, always holds the current frame. */
  selectedFrames = new Set<string>();
  /** The fixed end of range selections. */
  frameAnchor = "";
  clipboard: ClipboardContent | null = null;
  readonly listeners = new Set<() => void>();
  undoStack: HistoryEntry[] = [];
  redoStack: HistoryEntry[] = [];
  /** Pixels changed by the stroke in progress; they always belong to the current cel. */
  readonly pending = new PendingPixels();
  perfectStroke: PerfectStrokeState | null = null;
  /** Counts notifications. */
  revision = 0;
  /** Number of the committed document state. */
  stateId = 0;
  /** Next state number to hand out; numbers are never reused. */
  nextStateId = 1;
  /** State number last saved, or -1 when the document must count as unsaved whatever the history does. */
  savedStateId = 0;
  /** Composites by frame id, computed on demand. */
  readonly composites = new Map<string, Uint32Array>();

  constructor(document: Project = createProject()) {
    this.document = document;
    this.resetFrameSelection();
  }

  // ---------------------------------------------------------------------------
  // Notification and caching
  // ---------------------------------------------------------------------------

  /** Adds a listener; answers the function that removes it. Bound, so it can be passed around. */
  readonly subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  };

  /** Bound, so it can be passed around. */
  readonly getRevision = (): number => this.revision;

  emit(): void {
    this.revision++;
    for (const listener of [...this.listeners]) listener();
  }

  /**
   * Drops one frame's cached composite, or all of them. With `changed`, the
   * pixel indices [from, to) outside which that frame's cels are as they
   * were, the dropped composite is kept aside: the next one is made from it
   * by blending that range again.
   */
  invalidate(frameId?: string, changed?: PixelRange): void {
    if (frameId === undefined) {
      this.composites.clear();
      this.staleComposites.clear();
      this.allCompositesDropped++;
      // Every composite made from now on holds the pixels painted so far.
      this.touchedFrom = Number.POSITIVE_INFINITY;
      this.touchedTo = 0;
      return;
    }
    const cached = this.composites.get(frameId);
    const stale = this.staleComposites.get(frameId);
    this.composites.delete(frameId);
    this.compositeDrops.set(frameId, (this.compositeDrops.get(frameId) ?? 0) + 1);
    if (changed !== undefined && cached !== undefined) {
      this.staleComposites.set(frameId, { image: cached, ...changed });
    } else if (changed !== undefined && stale !== undefined) {
      this.staleComposites.set(frameId, { image: stale.image, from: Math.min(stale.from, changed.from), to: Math.max(stale.to, changed.to) });
    } else {
      this.staleComposites.delete(frameId);
    }
  }

  /**
   * Drops the current frame's composite after painting on the current cel
   * through `writeStrokePixel` or `paintStrokeIndices`, keeping it aside for
   * all the pixels that painting did not touch.
   */
  invalidatePainted(): void {
    const { touchedFrom: from, touchedTo: to } = this;
    this.touchedFrom = Number.POSITIVE_INFINITY;
    this.touchedTo = 0;
    if (from < to) this.invalidate(this.frame.id, { from, to });
  }

  /** Composites dropped after a change within a range of pixels, by frame id. */
  private readonly staleComposites = new Map<string, StaleComposite>();
  /** The pixel indices [from, to) that stroke writes changed since `invalidatePainted` last ran. */
  private touchedFrom = Number.POSITIVE_INFINITY;
  private touchedTo = 0;

  /**
   * Where large composites are blended away from the page's thread; set by
   * the page that owns the engine when it can run workers.
   */
  backgroundCompositor: BackgroundCompositor | null = null;
  /** Drops of each frame's composite, and of all of them: a composite blended meanwhile is out of date. */
  private readonly compositeDrops = new Map<string, number>();
  private allCompositesDropped = 0;
  /** The drop count each frame's background blend started at. */
  private readonly compositing = new Map<string, string>();
  private readonly compositeListeners = new Set<() => void>();

  private compositeStamp(frameId: string): string {
    return `${this.allCompositesDropped}:${this.compositeDrops.get(frameId) ?? 0}`;
  }

  /**
   * The composite of a frame when it is at hand: cached, or made now when it
   * is small. A large one goes to the background compositor instead: then
   * the answer is null, and the `subscribeComposites` listeners hear when it
   * has been cached. Without a background compositor this is `composite`.
   */
  compositeAtHand(frameId: string = this.frame.id): Uint32Array | null {
    const cached = this.composites.get(frameId);
    if (cached) return cached;
    // A composite changed within at most half its pixels (a stroke's) is quickly made again here.
    const stale = this.staleComposites.get(frameId);
    if (stale !== undefined && 2 * (stale.to - stale.from) <= stale.image.length) return this.composite(frameId);
    const index = this.findFrameIndex(frameId);
    const compositor = this.backgroundCompositor;
    if (index < 0 || compositor === null || !compositor.takes(this.document, index)) return this.composite(frameId);
    const stamp = this.compositeStamp(frameId);
    if (this.compositing.get(frameId) !== stamp) {
      this.compositing.set(frameId, stamp);
      compositor.composite(this.document, index).then(
        (image) => this.settleComposite(frameId, stamp, image),
        () => this.settleComposite(frameId, stamp, null),
      );
    }
    return null;
  }

  /** Adds a listener for composites cached by the background compositor; answers the function that removes it. */
  readonly subscribeComposites = (listener: () => void): (() => void) => {
    this.compositeListeners.add(listener);
    return () => {
      this.compositeListeners.delete(listener);
    };
  };

  /**
   * Caches a background composite unless the frame's composite was dropped
   * since it started (or has been made meanwhile). A failed one is made on
   * the page when asked for again: the compositor takes nothing more.
   */
  private settleComposite(frameId: string, stamp: string, image: Uint32Array | null): void {
    if (this.compositing.get(frameId) === stamp) this.compositing.delete(frameId);
    const current = this.compositeStamp(frameId) === stamp && this.findFrameIndex(frameId) >= 0;
    if (image !== null && (!current || this.composites.has(frameId))) return;
    if (image !== null) {
      this.composites.set(frameId, image);
      this.staleComposites.delete(frameId);
    }
    for (const listener of [...this.compositeListeners]) listener();
  }

  /** The composite of a frame (cached); a blank array, not cached, for an id no frame has. Do not change it. */
  composite(frameId: string = this.frame.id): Uint32Array {
    const cached = this.composites.get(frameId);
    if (cached) return cached;
    const index = this.findFrameIndex(frameId);
    if (index < 0) return createCel(this.document.width, this.document.height);
    const stale = this.staleComposites.get(frameId);
    this.staleComposites.delete(frameId);
    let image: Uint32Array;
    const size = this.document.width * this.document.height;
    if (stale !== undefined && stale.image.length === size && 2 * (stale.to - stale.from) <= size) {
      // A new array: whoever holds the old one may compare arrays to see a change.
      image = stale.image.slice();
      recompositeRange(this.document, index, image, stale.from, stale.to);
    } else {
      image = compositeFrame(this.document, index);
    }
    this.composites.set(frameId, image);
    return image;
  }

  // ---------------------------------------------------------------------------
  // Derived properties
  // ---------------------------------------------------------------------------

  get frameIndex(): number {
    return this.currentFrame;
  }

  get layerIndex(): number {
    return this.currentLayer;
  }

  /** The live pixels of the current cel. */
  get pixels(): Uint32Array {
    return this.document.frames[this.currentFrame].cels[this.currentLayer];
  }

  get layer(): Layer {
    return this.document.layers[this.currentLayer];
  }

  get frame(): Frame {
    return this.document.frames[this.currentFrame];
  }

  get editable(): boolean {
    const layer = this.layer;
    return layer.visible && !layer.locked;
  }

  get mergeLayerBlockedByBlend(): boolean {
    const below = this.document.layers[this.currentLayer - 1];
    const blocks = (layer: Layer | undefined) => layer !== undefined && (layer.blendMode ?? "normal") !== "normal";
    return blocks(this.layer) || blocks(below);
  }

  get canMergeLayerDown(): boolean {
    const below = this.document.layers[this.currentLayer - 1];
    return (
      below !== undefined && this.editable && below.visible && !below.locked && !this.mergeLayerBlockedByBlend
    );
  }

  get hasClipboard(): boolean {
    return this.clipboard !== null;
  }

  /** The selection, or the whole canvas without one. */
  get region(): Selection {
    return this.selection ?? { x: 0, y: 0, width: this.document.width, height: this.document.height };
  }

  get canRotate(): boolean {
    const region = this.region;
    return region.height <= this.document.width && region.width <= this.document.height;
  }

  get canAddLayer(): boolean {
    const { layers, frames } = this.document;
    return layers.length < MAX_LAYERS && this.fits(layers.length + 1, frames.length);
  }

  get canAddFrame(): boolean {
    const { layers, frames } = this.document;
    return frames.length < MAX_FRAMES && this.fits(layers.length, frames.length + 1);
  }

  /** Indices of the selected frames, ascending. */
  get selectedFrameIndices(): number[] {
    const indices: number[] = [];
    this.document.frames.forEach((frame, index) => {
      if (this.selectedFrames.has(frame.id)) indices.push(index);
    });
    return indices;
  }

  get selectedFrameCount(): number {
    return this.selectedFrameIndices.length;
  }

  get canDuplicateSelectedFrames(): boolean {
    const total = this.document.frames.length + this.selectedFrameCount;
    return total <= MAX_FRAMES && this.fits(this.document.layers.length, total);
  }

  get canDeleteSelectedFrames(): boolean {
    return this.document.frames.some((frame) => !this.selectedFrames.has(frame.id));
  }

  get canShowOnlyLayer(): boolean {
    return this.document.layers.some((layer, index) => layer.visible !== (index === this.currentLayer));
  }

  get canShowAllLayers(): boolean {
    return this.document.layers.some((layer) => !layer.visible);
  }

  get canUndo(): boolean {
    return this.undoStack.length > 0;
  }

  get canRedo(): boolean {
    return this.redoStack.length > 0;
  }

  get committedStateId(): number {
    return this.stateId;
  }

  get hasPendingStroke(): boolean {
    return this.pending.size > 0;
  }

  /** Unsaved changes: another committed state than the saved one, or an open stroke that changed a pixel. */
  get dirty(): boolean {
    return this.stateId !== this.savedStateId || this.pending.changedCount > 0;
  }

  /** Whether a document of this size with that many layers and frames stays within the pixel budget. */
  fits(layers: number, frames: number): boolean {
    return this.document.width * this.document.height * layers * frames <= MAX_DOCUMENT_PIXELS;
  }

  // ---------------------------------------------------------------------------
  // Lookup and the current cel
  // ---------------------------------------------------------------------------

  findFrameIndex(frameId: string): number {
    return this.document.frames.findIndex((frame) => frame.id === frameId);
  }

  findLayerIndex(layerId: string): number {
    return this.document.layers.findIndex((layer) => layer.id === layerId);
  }

  /** The live cel of a frame and layer given by id, or null when either is gone. */
  celById(frameId: string, layerId: string): Uint32Array | null {
    const frameIndex = this.findFrameIndex(frameId);
    const layerIndex = this.findLayerIndex(layerId);
    if (frameIndex < 0 || layerIndex < 0) return null;
    return this.document.frames[frameIndex].cels[layerIndex];
  }

  /**
   * Makes another frame and layer current. The open stroke is ended first, so
   * its pixels are committed against the cel they were painted on; the pixel
   * selection belongs to a cel and is cleared when the cel changes.
   */
  setCurrent(frameIndex: number, layerIndex: number): void {
    if (frameIndex === this.currentFrame && layerIndex === this.currentLayer) return;
    this.endStroke();
    this.selection = null;
    this.currentFrame = frameIndex;
    this.currentLayer = layerIndex;
  }

  // ---------------------------------------------------------------------------
  // Frame selection and current layer (no history)
  // ---------------------------------------------------------------------------

  isFrameSelected(index: number): boolean {
    const frame = this.document.frames[index];
    return frame !== undefined && this.selectedFrames.has(frame.id);
  }

  resetFrameSelection(): void {
    const id = this.frame.id;
    this.selectedFrames = new Set([id]);
    this.frameAnchor = id;
  }

  normalizeFrameSelection(): void {
    const ids = new Set(this.document.frames.map((frame) => frame.id));
    for (const id of this.selectedFrames) if (!ids.has(id)) this.selectedFrames.delete(id);
    if (!this.selectedFrames.has(this.frame.id)) this.resetFrameSelection();
    if (!ids.has(this.frameAnchor)) this.frameAnchor = this.frame.id;
  }

  frameView(): FrameView {
    return { active: this.frame.id, selected: [...this.selectedFrames], anchor: this.frameAnchor };
  }

  restoreFrameView(view: FrameView): void {
    this.endStroke();
    const index = this.findFrameIndex(view.active);
    if (index >= 0) this.setCurrent(index, this.currentLayer);
    this.selectedFrames = new Set(view.selected);
    this.frameAnchor = view.anchor;
    this.normalizeFrameSelection();
  }

  selectFrame(index: number, mode: FrameSelectMode = "single"): void {
    if (!Number.isInteger(index) || index < 0 || index >= this.document.frames.length) return;
    if (!FRAME_SELECT_MODES.includes(mode)) return;
    this.endStroke();
    const frames = this.document.frames;
    const id = frames[index].id;
    let current = this.currentFrame;
    if (mode === "single") {
      current = index;
      this.selectedFrames = new Set([id]);
      this.frameAnchor = id;
    } else if (mode === "range" || mode === "addRange") {
      const anchor = Math.max(0, this.findFrameIndex(this.frameAnchor));
      if (mode === "range") this.selectedFrames.clear();
      for (let i = Math.min(anchor, index); i <= Math.max(anchor, index); i++) this.selectedFrames.add(frames[i].id);
      current = index;
    } else {
      if (!this.selectedFrames.has(id)) {
        this.selectedFrames.add(id);
        current = index;
      } else if (this.selectedFrames.size > 1) {
        this.selectedFrames.delete(id);
        if (index === this.currentFrame) current = this.selectedFrameIndices[0];
      }
      this.frameAnchor = frames[current].id;
    }
    this.setCurrent(current, this.currentLayer);
    this.normalizeFrameSelection();
    this.emit();
  }

  selectAllFrames(): void {
    this.endStroke();
    for (const frame of this.document.frames) this.selectedFrames.add(frame.id);
    this.emit();
  }

  collapseFrameSelection(): void {
    this.endStroke();
    this.resetFrameSelection();
    this.emit();
  }

  selectLayer(index: number): void {
    if (!Number.isInteger(index) || index < 0 || index >= this.document.layers.length) return;
    this.endStroke();
    this.setCurrent(this.currentFrame, index);
    this.emit();
  }

  /** Selects a tag's frames; the first of them becomes current and the anchor. */
  selectAnimationTagFrames(id: string): void {
    const tag = this.document.tags?.find((candidate) => candidate.id === id);
    if (!tag) return;
    const members = new Set(tag.frameIds);
    const indices = this.document.frames.flatMap((frame, index) => (members.has(frame.id) ? [index] : []));
    if (indices.length === 0) return;
    this.endStroke();
    this.setCurrent(indices[0], this.currentLayer);
    this.selection = null;
    this.selectedFrames = new Set(indices.map((index) => this.document.frames[index].id));
    this.frameAnchor = this.frame.id;
    this.emit();
  }

  // ---------------------------------------------------------------------------
  // Document replacement
  // ---------------------------------------------------------------------------

  /** Installs another document: clean, without history; the clipboard survives. */
  replace(document: Project): void {
    // Entries hand their arrays back to the pending pixels as they go, so they go first.
    disposeEntries(this.undoStack);
    disposeEntries(this.redoStack);
    this.undoStack = [];
    this.redoStack = [];
    this.pending.clear(true);
    this.perfectStroke = null;
    this.document = document;
    this.currentFrame = 0;
    this.currentLayer = document.layers.length - 1;
    this.selection = null;
    this.documentEpoch++;
    this.resetFrameSelection();
    this.stateId = this.nextStateId++;
    this.savedStateId = this.stateId;
    this.invalidate();
    this.emit();
  }

  // ---------------------------------------------------------------------------
  // History
  // ---------------------------------------------------------------------------

  /**
   * Records a change that has already been applied, trims the history to its
   * budget and notifies. `dispose` runs when the entry leaves the history.
   */
  commit(undo: () => void, redo: () => void, bytes: number, kind?: HistoryKind, dispose?: () => void): void {
    const before = this.stateId;
    this.stateId = this.nextStateId++;
    const entry: HistoryEntry = { undo, redo, before, after: this.stateId, bytes };
    if (kind) entry.kind = kind;
    if (dispose) entry.dispose = dispose;
    this.undoStack.push(entry);
    const dropped = this.redoStack;
    this.redoStack = [];
    disposeEntries(dropped);
    trimUndoStack(this.undoStack);
    this.emit();
  }

  undo(): void {
    this.endStroke();
    const entry = this.undoStack.pop();
    if (!entry) return;
    this.selection = null;
    entry.undo();
    this.normalizeFrameSelection();
    this.stateId = entry.before;
    this.redoStack.push(entry);
    this.emit();
  }

  redo(): void {
    this.endStroke();
    const entry = this.redoStack.pop();
    if (!entry) return;
    this.selection = null;
    entry.redo();
    this.normalizeFrameSelection();
    this.stateId = entry.after;
    this.undoStack.push(entry);
    this.emit();
  }

  /** Ends the stroke and answers a copy of the document with the number of its state, for saving. */
  captureSave(): { document: Project; stateId: number } {
    this.endStroke();
    return { document: cloneProject(this.document), stateId: this.stateId };
  }

  /** Called with the number `captureSave` gave once that save succeeded; later edits keep the document dirty. */
  markSaved(stateId: number): void {
    this.savedStateId = stateId;
    this.emit();
  }

  /** Makes the document count as unsaved until the next successful save or `replace`. */
  markUnsaved(): void {
    this.savedStateId = -1;
    this.emit();
  }

  // ---------------------------------------------------------------------------
  // Strokes
  // ---------------------------------------------------------------------------

  beginStroke(): void {
    this.endStroke();
  }

  /**
   * Writes one pixel of the current cel as part of the open stroke. Nothing
   * happens on a hidden or locked layer, outside the canvas or outside the
   * selection; writing the value a pixel already has records nothing.
   */
  setPixel(x: number, y: number, value: number): void {
    if (!this.editable) return;
    const { width, height } = this.document;
    if (!Number.isInteger(x) || !Number.isInteger(y) || x < 0 || y < 0 || x >= width || y >= height) return;
    if (this.selection && !inSelection(this.selection, x, y)) return;
    this.writeStrokePixel(y * width + x, value);
  }

  /**
   * `setPixel` for callers that have already checked the layer, the canvas
   * bounds and the selection (fills, rasterised brush stamps). A caller
   * painting many pixels may pass the current cel (`pixels`), read once
   * before its loop, instead of having it looked up for every pixel.
   */
  writeStrokePixel(index: number, value: number, cel: Uint32Array = this.pixels): void {
    // Pending values belong to one cel; should the current cel ever change
    // under an open stroke, that stroke is committed against its own cel.
    if (this.pending.cel !== null && this.pending.cel !== cel) this.endStroke();
    const present = cel[index];
    const next = value >>> 0;
    if (present === next) return;
    this.pending.record(cel, index, present, next);
    cel[index] = next;
    if (index < this.touchedFrom) this.touchedFrom = index;
    if (index >= this.touchedTo) this.touchedTo = index + 1;
  }

  /**
   * `writeStrokePixel(index, paint(strokeBase(index)))` for every index in
   * turn, in one loop: for callers painting many pixels with one paint (a
   * fill). The indices are checked as for `writeStrokePixel`. `distinct`:
   * the caller promises that no index comes twice (a fill's never do).
   */
  paintStrokeIndices(indices: Int32Array, paint: (before: number) => number, cel: Uint32Array = this.pixels, distinct = false): void {
    if (this.pending.cel !== null && this.pending.cel !== cel) this.endStroke();
    const { from, to } = this.pending.paintIndices(cel, indices, paint, distinct);
    if (from < this.touchedFrom) this.touchedFrom = from;
    if (to > this.touchedTo) this.touchedTo = to;
  }

  /**
   * A hint from an operation that is about to paint `count` pixels of the
   * current cel into the open stroke: room for them is made at once.
   */
  reserveStroke(count: number): void {
    this.pending.reserve(this.pixels.length, count);
  }

  /**
   * The current cel's value at `index` before the open stroke: what painting
   * is computed from. `cel` as for `writeStrokePixel`.
   */
  strokeBase(index: number, cel: Uint32Array = this.pixels): number {
    return this.pending.baseValue(index, cel[index]);
  }

  /** Turns the open stroke's changed pixels into one history entry; nothing when none changed. */
  endStroke(selectionChange?: SelectionChange): void {
    this.perfectStroke = null;
    const pending = this.pending;
    if (pending.changedCount === 0) {
      if (pending.size > 0) pending.clear();
      return;
    }
    const owner = this.locateCel(pending.cel!);
    if (!owner) {
      // The cel left the document with its stroke (nothing can show or restore it any more).
      pending.clear();
      return;
    }
    const { frameId, layerId } = owner;
    const before = cloneSelection(selectionChange ? selectionChange.before : this.selection);
    const after = selectionChange ? cloneSelection(selectionChange.after) : before;
    const triples = pending.changedTriples();
    pending.clear();
    const apply = (valueOffset: 1 | 2, selection: Selection | null) => () => {
      const frameIndex = this.findFrameIndex(frameId);
      const layerIndex = this.findLayerIndex(layerId);
      if (frameIndex < 0 || layerIndex < 0) return;
      this.setCurrent(frameIndex, layerIndex);
      this.selection = cloneSelection(selection);
      const cel = this.document.frames[frameIndex].cels[layerIndex];
      let from = cel.length;
      let to = 0;
      for (let i = 0; i < triples.length; i += 3) {
        const index = triples[i];
        cel[index] = triples[i + valueOffset];
        if (index < from) from = index;
        if (index >= to) to = index + 1;
      }
      this.invalidate(frameId, { from, to });
    };
    const recycle = () => pending.recycle(triples);
    this.commit(apply(1, before), apply(2, after), strokeCost(triples.length / 3, before, after), "stroke", recycle);
  }

  /** Abandons the open stroke, putting back every pixel it changed. */
  cancelStroke(): void {
    this.perfectStroke = null;
    this.pending.restoreBefore();
    this.pending.clear();
    this.invalidate(this.frame.id);
    this.emit();
  }

  /**
   * The frame and layer ids of a cel. Pending pixels always belong to the
   * current cel (every operation that moves away ends the stroke first); the
   * search keeps a stroke entry honest even if that rule were ever broken.
   */
  private locateCel(cel: Uint32Array): { frameId: string; layerId: string } | null {
    if (this.pixels === cel) return { frameId: this.frame.id, layerId: this.layer.id };
    for (const frame of this.document.frames) {
      const layerIndex = frame.cels.indexOf(cel);
      if (layerIndex >= 0) return { frameId: frame.id, layerId: this.document.layers[layerIndex].id };
    }
    return null;
  }

  // ---------------------------------------------------------------------------
  // Structural snapshot
  // ---------------------------------------------------------------------------

  private snapshot(): DocumentSnapshot {
    return {
      document: cloneProject(this.document),
      frameIndex: this.currentFrame,
      layerIndex: this.currentLayer,
      view: this.frameView(),
    };
  }

  private installSnapshot(snapshot: DocumentSnapshot): void {
    this.document = cloneProject(snapshot.document);
    this.currentFrame = snapshot.frameIndex;
    this.currentLayer = snapshot.layerIndex;
    this.restoreFrameView(snapshot.view);
    this.invalidate();
  }

  /**
   * Runs a change of the document's structure as one history entry holding
   * whole copies before and after. The mutation may change the document (or
   * install another one), the current indices (through `setCurrent`) and the
   * frame selection; tags losing frames are pruned afterwards.
   */
  structure(mutate: () => void): void {
    this.endStroke();
    this.selection = null;
    const before = this.snapshot();
    mutate();
    const tags = this.document.tags;
    if (tags) {
      const ids = new Set(this.document.frames.map((frame) => frame.id));
      this.document.tags = tags
        .map((tag) => ({ ...tag, frameIds: tag.frameIds.filter((id) => ids.has(id)) }))
        .filter((tag) => tag.frameIds.length > 0);
    }
    this.normalizeFrameSelection();
    const after = this.snapshot();
    this.invalidate();
    this.commit(
      () => this.installSnapshot(before),
      () => this.installSnapshot(after),
      snapshotCost(before.document, after.document),
      "snapshot",
    );
  }

  // ---------------------------------------------------------------------------
  // Layers (index 0 is the bottom layer)
  // ---------------------------------------------------------------------------

  addLayer(duplicate = false): void {
    if (!this.canAddLayer) return;
    this.structure(() => {
      const { layers, frames, width, height } = this.document;
      const source = this.currentLayer;
      const at = source + 1;
      layers.splice(at, 0, duplicate === true ? { ...layers[source], id: newId() } : createLayer());
      for (const frame of frames) {
        frame.cels.splice(at, 0, duplicate === true ? frame.cels[source].slice() : createCel(width, height));
      }
      this.setCurrent(this.currentFrame, at);
    });
  }

  /** Adds an image of the document's size as a new layer above the current one, in the current frame. */
  importLayer(image: LayerImage): void {
    const { width, height } = this.document;
    if (!this.canAddLayer || image === null || typeof image !== "object") return;
    if (image.width !== width || image.height !== height || image.pixels?.length !== width * height) return;
    this.structure(() => {
      const layer = createLayer(normalizeName(String(image.name ?? ""), MAX_NAME_LENGTH));
      const at = this.currentLayer + 1;
      this.document.layers.splice(at, 0, layer);
      this.document.frames.forEach((frame, index) => {
        frame.cels.splice(at, 0, index === this.currentFrame ? Uint32Array.from(image.pixels) : createCel(width, height));
      });
      this.setCurrent(this.currentFrame, at);
    });
  }

  deleteLayer(): void {
    if (this.document.layers.length <= 1) return;
    this.structure(() => {
      const at = this.currentLayer;
      this.document.layers.splice(at, 1);
      for (const frame of this.document.frames) frame.cels.splice(at, 1);
      this.currentLayer = Math.min(at, this.document.layers.length - 1);
    });
  }

  /**
   * Merges the current layer into the one below, baking both opacities into
   * the pixels so the merged layer (opacity 1) looks as the pair did.
   */
  mergeLayerDown(): void {
    if (!this.canMergeLayerDown) return;
    this.structure(() => {
      const upperIndex = this.currentLayer;
      const lowerIndex = upperIndex - 1;
      const { layers, frames, width, height } = this.document;
      const lower = layers[lowerIndex];
      const upper = layers[upperIndex];
      for (const frame of frames) {
        const merged = createCel(width, height);
        blendCelInto(merged, frame.cels[lowerIndex], lower.opacity, "normal");
        blendCelInto(merged, frame.cels[upperIndex], upper.opacity, "normal");
        frame.cels.splice(lowerIndex, 2, merged);
      }
      layers.splice(lowerIndex, 2, { ...lower, opacity: 1 });
      this.currentLayer = lowerIndex;
    });
  }

  moveLayerTo(index: number): void {
    if (!Number.isInteger(index) || index === this.currentLayer) return;
    if (index < 0 || index >= this.document.layers.length) return;
    this.structure(() => {
      const from = this.currentLayer;
      moveItem(this.document.layers, from, index);
      for (const frame of this.document.frames) moveItem(frame.cels, from, index);
      this.currentLayer = index;
    });
  }

  moveLayer(delta: number): void {
    if (!Number.isInteger(delta)) return;
    this.moveLayerTo(this.currentLayer + delta);
  }

  /** Changes a layer's name, visibility, lock, opacity or blend mode; the layer becomes current. */
  updateLayer(index: number, patch: LayerPatch): void {
    if (!Number.isInteger(index) || index < 0 || index >= this.document.layers.length) return;
    if (patch === null || typeof patch !== "object") return;
    const present = this.document.layers[index];
    const next: Layer = { ...present };
    if (patch.name !== undefined) {
      if (typeof patch.name !== "string") return;
      const name = toWellFormedText(patch.name);
      if (name.length > MAX_NAME_LENGTH) return;
      next.name = name;
    }
    if (patch.visible !== undefined) {
      if (typeof patch.visible !== "boolean") return;
      next.visible = patch.visible;
    }
    if (patch.locked !== undefined) {
      if (typeof patch.locked !== "boolean") return;
      next.locked = patch.locked;
    }
    if (patch.opacity !== undefined) {
      const opacity = patch.opacity;
      if (typeof opacity !== "number" || !Number.isFinite(opacity) || opacity < 0 || opacity > 1) return;
      next.opacity = opacity;
    }
    if (patch.blendMode !== undefined) {
      if (!isBlendMode(patch.blendMode)) return;
      next.blendMode = patch.blendMode;
    }
    const fields = ["name", "visible", "locked", "opacity", "blendMode"] as const;
    if (fields.every((field) => next[field] === present[field])) return;
    this.endStroke();
    const old: Layer = { ...present };
    const install = (record: Layer) => () => {
      const at = this.findLayerIndex(record.id);
      if (at < 0) return;
      this.document.layers[at] = { ...record };
      this.setCurrent(this.currentFrame, at);
      this.invalidate();
    };
    install(next)();
    this.commit(install(old), install(next), LAYER_UPDATE_BYTES, "layerUpdate");
  }

  /** With `only`, every layer but the current one is hidden and the current one shown; otherwise every layer is shown. */
  setLayerVisibility(only: boolean): void {
    const layers = this.document.layers;
    const changes: { id: string; before: boolean; after: boolean }[] = [];
    layers.forEach((layer, index) => {
      const visible = only ? index === this.currentLayer : true;
      if (layer.visible !== visible) changes.push({ id: layer.id, before: layer.visible, after: visible });
    });
    if (changes.length === 0) return;
    this.endStroke();
    const currentId = this.layer.id;
    const apply = (side: "before" | "after") => () => {
      for (const change of changes) {
        const at = this.findLayerIndex(change.id);
        if (at >= 0) this.document.layers[at].visible = change[side];
      }
      const current = this.findLayerIndex(currentId);
      if (current >= 0) this.setCurrent(this.currentFrame, current);
      this.invalidate();
    };
    apply("after")();
    this.commit(apply("before"), apply("after"), layerVisibilityCost(changes.length), "layerVisibility");
  }

  showOnlyLayer(): void {
    this.setLayerVisibility(true);
  }

  showAllLayers(): void {
    this.setLayerVisibility(false);
  }

  // ---------------------------------------------------------------------------
  // Frames
  // ---------------------------------------------------------------------------

  addFrame(duplicate = false): void {
    if (!this.canAddFrame) return;
    this.structure(() => {
      const { frames, width, height } = this.document;
      const source = frames[this.currentFrame];
      const cels = source.cels.map((cel) => (duplicate === true ? cel.slice() : createCel(width, height)));
      frames.splice(this.currentFrame + 1, 0, { id: newId(), durationMs: source.durationMs, cels });
      this.currentFrame++;
    });
  }

  deleteFrame(): void {
    if (this.document.frames.length <= 1) return;
    this.structure(() => {
      this.document.frames.splice(this.currentFrame, 1);
      this.currentFrame = Math.min(this.currentFrame, this.document.frames.length - 1);
    });
  }

  /** Sets the current frame's duration in milliseconds. */
  setDuration(ms: number): void {
    if (!isDuration(ms) || ms === this.frame.durationMs) return;
    this.endStroke();
    const frameId = this.frame.id;
    const old = this.frame.durationMs;
    const apply = (duration: number) => () => {
      const at = this.findFrameIndex(frameId);
      if (at < 0) return;
      this.document.frames[at].durationMs = duration;
      this.setCurrent(at, this.currentLayer);
    };
    apply(ms)();
    this.commit(apply(old), apply(ms), DURATION_BYTES, "duration");
  }

  /** Sets every selected frame's duration. */
  setSelectedDuration(ms: number): void {
    if (!isDuration(ms)) return;
    const frames = this.selectedFrameIndices.map((index) => this.document.frames[index]);
    if (frames.every((frame) => frame.durationMs === ms)) return;
    this.endStroke();
    const view = this.frameView();
    const old = frames.map((frame) => ({ id: frame.id, durationMs: frame.durationMs }));
    const apply = (durationOf: (record: { id: string; durationMs: number }) => number) => () => {
      for (const record of old) {
        const at = this.findFrameIndex(record.id);
        if (at >= 0) this.document.frames[at].durationMs = durationOf(record);
      }
      this.restoreFrameView(view);
    };
    for (const frame of frames) frame.durationMs = ms;
    this.commit(
      apply((record) => record.durationMs),
      apply(() => ms),
      selectedDurationsCost(old.length),
      "selectedDurations",
    );
  }

  /** Copies of the selected frames, inserted as one block after the last selected frame, become the selection. */
  duplicateSelectedFrames(): void {
    if (!this.canDuplicateSelectedFrames) return;
    this.structure(() => {
      const frames = this.document.frames;
      const indices = this.selectedFrameIndices;
      const copies = indices.map((index) => ({
        id: newId(),
        durationMs: frames[index].durationMs,
        cels: frames[index].cels.map((cel) => cel.slice()),
      }));
      frames.splice(indices[indices.length - 1] + 1, 0, ...copies);
      const current = copies[indices.indexOf(this.currentFrame)];
      this.currentFrame = frames.indexOf(current);
      this.selectedFrames = new Set(copies.map((copy) => copy.id));
      this.frameAnchor = current.id;
    });
  }

  deleteSelectedFrames(): void {
    if (!this.canDeleteSelectedFrames) return;
    this.structure(() => {
      const first = this.selectedFrameIndices[0];
      this.document.frames = this.document.frames.filter((frame) => !this.selectedFrames.has(frame.id));
      this.currentFrame = Math.min(first, this.document.frames.length - 1);
      this.resetFrameSelection();
    });
  }

  /** Whether moving the selected frames one place by `delta` would move any of them. */
  canMoveSelectedFrames(delta: number): boolean {
    const frames = this.document.frames;
    return this.selectedFrameIndices.some((index) => {
      const neighbour = frames[index + delta];
      return neighbour !== undefined && !this.selectedFrames.has(neighbour.id);
    });
  }

  /** Moves every run of selected frames one place earlier (-1) or later (+1); runs at the edge stay. */
  moveSelectedFrames(delta: number): void {
    if ((delta !== -1 && delta !== 1) || !this.canMoveSelectedFrames(delta)) return;
    this.structure(() => {
      const frames = this.document.frames;
      const currentId = this.frame.id;
      const selected = (position: number) => this.selectedFrames.has(frames[position].id);
      const swapIfMoving = (position: number) => {
        const neighbour = position + delta;
        if (selected(position) && !selected(neighbour)) {
          [frames[position], frames[neighbour]] = [frames[neighbour], frames[position]];
        }
      };
      if (delta === -1) for (let p = 1; p < frames.length; p++) swapIfMoving(p);
      else for (let p = frames.length - 2; p >= 0; p--) swapIfMoving(p);
      this.currentFrame = this.findFrameIndex(currentId);
    });
  }

  /** Moves the selected frames as one block next to the frame at `index` (after it when that lies later). */
  moveSelectedFramesTo(index: number): void {
    if (!Number.isInteger(index) || index < 0 || index >= this.document.frames.length) return;
    if (this.isFrameSelected(index)) return;
    this.structure(() => {
      const frames = this.document.frames;
      const target = frames[index];
      const currentId = this.frame.id;
      const later = index > this.selectedFrameIndices[0];
      const moving = frames.filter((frame) => this.selectedFrames.has(frame.id));
      const rest = frames.filter((frame) => !this.selectedFrames.has(frame.id));
      const at = rest.indexOf(target) + (later ? 1 : 0);
      rest.splice(at, 0, ...moving);
      this.document.frames = rest;
      this.currentFrame = this.findFrameIndex(currentId);
    });
  }

  // ---------------------------------------------------------------------------
  // Animation tags
  // ---------------------------------------------------------------------------

  /**
   * Creates a tag (no `id`) from the selected frames, or edits the tag `id`,
   * keeping its frames unless `reassign`. Answers false when refused.
   */
  setAnimationTag(name: string, id?: string, reassign = false, direction?: TagDirection): boolean {
    if (direction !== undefined && !(TAG_DIRECTIONS as readonly string[]).includes(direction)) return false;
    if (typeof name !== "string") return false;
    const trimmed = trimTagName(toWellFormedText(name));
    if (trimmed.length === 0 || trimmed.length > MAX_TAG_NAME_LENGTH) return false;
    const tags = this.document.tags ?? [];
    const editing = id === undefined || id === null || id === "" ? undefined : id;
    const edited = editing === undefined ? undefined : tags.find((tag) => tag.id === editing);
    if (tags.some((tag) => tag.name === trimmed && tag.id !== editing)) return false;
    if (editing !== undefined && !edited) return false;
    if (editing === undefined && tags.length >= MAX_TAGS) return false;
    const frameIds =
      edited && !reassign
        ? edited.frameIds.slice()
        : this.selectedFrameIndices.map((index) => this.document.frames[index].id);
    // Records made here carry their direction first: the project text keeps each tag's own key order.
    const chosen = direction ?? edited?.direction;
    const record: AnimationTag = {
      ...(chosen !== undefined ? { direction: chosen } : {}),
      id: edited ? edited.id : newId(),
      name: trimmed,
      frameIds,
    };
    this.changeTags(edited ? tags.map((tag) => (tag === edited ? record : tag)) : [...tags, record]);
    return true;
  }

  deleteAnimationTag(id: string): void {
    const tags = this.document.tags ?? [];
    if (!tags.some((tag) => tag.id === id)) return;
    this.changeTags(tags.filter((tag) => tag.id !== id));
  }

  /**
   * Replaces the tag list as one history entry; equal content changes
   * nothing. The list is not validated: callers pass valid tags.
   */
  changeTags(tags: readonly AnimationTag[]): void {
    this.endStroke();
    const hadList = this.document.tags !== undefined;
    const before = copyTags(this.document.tags ?? []);
    const after = copyTags(tags);
    if (sameTags(before, after)) return;
    // A document that had no tag list gets none back on undo, so undo restores
    // exactly the project text it had.
    const install = (list: AnimationTag[] | undefined) => () => {
      if (list) this.document.tags = copyTags(list);
      else delete this.document.tags;
    };
    install(after)();
    this.commit(install(hadList ? before : undefined), install(after), tagsCost(before, after), "tags");
  }

  // ---------------------------------------------------------------------------
  // Painting, selection and canvas operations.
  //
  // One thin wrapper per operation; the bodies live in frontend/model/ops/*.ts
  // as functions taking the engine (see the module comment for the rules).
  // ---------------------------------------------------------------------------

  // Brushes, lines and shapes (ops/paint.ts).

  paintPixel(index: number, color: number, operation: PaintOperation): void {
    paintOps.paintPixel(this, index, color, operation);
  }

  line(
    x0: number, y0: number, x1: number, y1: number, color: number,
    options: Partial<BrushOptions> = {}, operation: PaintOperation = "replace", alternate?: PaintColor | null,
  ): void {
    paintOps.line(this, x0, y0, x1, y1, color, options, operation, alternate);
  }

  toneLine(
    x0: number, y0: number, x1: number, y1: number, mode: ToneMode, strength: number,
    options: Partial<BrushOptions> = {},
  ): void {
    paintOps.toneLine(this, x0, y0, x1, y1, mode, strength, options);
  }

  previewShape(...args: paintOps.ShapeArgs): Uint32Array {
    return paintOps.previewShape(this, ...args);
  }

  shape(...args: paintOps.ShapeArgs): void {
    paintOps.shape(this, ...args);
  }

  beginPixelPerfectStroke(color: number, brush: Partial<BrushOptions> = {}, operation: PaintOperation = "replace"): void {
    paintOps.beginPixelPerfectStroke(this, color, brush, operation);
  }

  appendPixelPerfect(x: number, y: number): void {
    paintOps.appendPixelPerfect(this, x, y);
  }

  // Selection, fill, magic wand, lasso, clipboard and colours (ops/selection.ts).

  setSelection(region: Selection | null, mode: SelectionMode = "replace"): void {
    selectionOps.setSelection(this, region, mode);
  }

  selectAll(): void {
    selectionOps.selectAll(this);
  }

  selectWand(x: number, y: number, contiguous = true, tolerance = 0, mode: SelectionMode = "replace"): void {
    selectionOps.selectWand(this, x, y, contiguous, tolerance, mode);
  }

  selectLasso(points: readonly LassoPoint[], mode: SelectionMode = "replace"): void {
    selectionOps.selectLasso(this, points, mode);
  }

  invertSelection(): void {
    selectionOps.invertSelection(this);
  }

  selectContent(): void {
    selectionOps.selectContent(this);
  }

  extract(rect: Selection): Uint32Array {
    return selectionOps.extract(this, rect);
  }

  copySelection(): void {
    selectionOps.copySelection(this);
  }

  cutSelection(): void {
    selectionOps.cutSelection(this);
  }

  clearPixels(): void {
    selectionOps.clearPixels(this);
  }

  /** `selectionAfter` defaults to the present selection. */
  applyCel(pixels: Uint32Array, selectionAfter?: Selection | null): void {
    selectionOps.applyCel(this, pixels, selectionAfter);
  }

  pasteSelection(): void {
    selectionOps.pasteSelection(this);
  }

  translated(dx: number, dy: number): Selection {
    return selectionOps.translated(this, dx, dy);
  }

  movedCel(dx: number, dy: number): MovedCel {
    return selectionOps.movedCel(this, dx, dy);
  }

  previewMove(dx: number, dy: number): { pixels: Uint32Array; rect: Selection } {
    return selectionOps.previewMove(this, dx, dy);
  }

  moveSelection(dx: number, dy: number): void {
    selectionOps.moveSelection(this, dx, dy);
  }

  previewFill(...args: selectionOps.FillArgs): Int32Array {
    return selectionOps.previewFill(this, ...args);
  }

  fill(...args: selectionOps.FillArgs): void {
    selectionOps.fill(this, ...args);
  }

  colorTargets(scope: ReplaceScope): ColorTarget[] {
    return selectionOps.colorTargets(this, scope);
  }

  colorMatch(pixel: number, index: number, rgb: number, scope: ReplaceScope): boolean {
    return selectionOps.colorMatch(this, pixel, index, rgb, scope);
  }

  countColor(from: string, to: string, scope: ReplaceScope): number {
    return selectionOps.countColor(this, from, to, scope);
  }

  replaceColor(from: string, to: string, scope: ReplaceScope): number {
    return selectionOps.replaceColor(this, from, to, scope);
  }

  // Transforms, canvas scopes, resize and cel operations (ops/canvas.ts).

  transform(kind: SelectionTransformKind): void {
    canvasOps.transform(this, kind);
  }

  applyCanvasChanges(changes: readonly CanvasChange[], clearSelection: boolean): number {
    return canvasOps.applyCanvasChanges(this, changes, clearSelection);
  }

  previewCanvasMove(dx: number, dy: number, scope: CanvasMoveScope): Uint32Array {
    return canvasOps.previewCanvasMove(this, dx, dy, scope);
  }

  moveCanvas(dx: number, dy: number, scope: CanvasMoveScope): number {
    return canvasOps.moveCanvas(this, dx, dy, scope);
  }

  transformCanvas(request: CanvasTransformRequest): number {
    return canvasOps.transformCanvas(this, request);
  }

  replaceExactAt(x: number, y: number, color: number, scope: CanvasScope): number {
    return canvasOps.replaceExactAt(this, x, y, color, scope);
  }

  frameFlipLayers(scope: FrameFlipScope): number[] {
    return canvasOps.frameFlipLayers(this, scope);
  }

  canFlipSelectedFrames(scope: FrameFlipScope): boolean {
    return canvasOps.canFlipSelectedFrames(this, scope);
  }

  flipSelectedFrames(axis: FrameFlipAxis, scope: FrameFlipScope = "layer"): number {
    return canvasOps.flipSelectedFrames(this, axis, scope);
  }

  resize(request: ResizeRequest): boolean {
    return canvasOps.resize(this, request);
  }

  applyCelOperation(operation: CelOperation): number {
    return canvasOps.applyCelOperation(this, operation);
  }
}
