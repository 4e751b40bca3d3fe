/**
 * The state of the image import dialog and every change the user can make to
 * it, as plain functions: the dialog component only renders this state and
 * dispatches. Derived values (the grid, the cells, what is included, the
 * output size, whether the settings can be imported) are recomputed from the
 * state on every change, never stored.
 *
 * Exclusions are cell indices, so every change that renumbers the cells says
 * what becomes of them: a new grid or mode clears them, sorting and deleting
 * carry them along with their cells.
 */
import { isIntegerIn } from "../model/values";
import { MAX_CANVAS_SIZE, MAX_DOCUMENT_PIXELS, MAX_FRAMES, MAX_FRAME_DURATION_MS, MIN_FRAME_DURATION_MS, type Project } from "../model/document";
import { isCellInside, type Raster, type SliceCell } from "./raster";
import {
  DEFAULT_IMPORT_DURATION_MS,
  MAX_FRAME_PADDING,
  framesFromCells,
  sliceGridByCount,
  sliceGridBySize,
  type FrameAlignment,
  type SheetGrid,
  type SliceOptions,
} from "./slicing";
import { MAX_DETECTED_BOXES, isBackgroundPixel, orderBoxes, type SpriteDetectOptions } from "./sprite-detect";

export type ImportMode = "single" | "sheet";
export type ImportTarget = "new" | "layer";
export type GridMode = "size" | "count" | "auto";

/** The dialog's settings: the slice options, the detection options and its own. */
export interface ImportSettings extends Required<SliceOptions>, SpriteDetectOptions {
  mode: ImportMode;
  target: ImportTarget;
  gridMode: GridMode;
  frameWidth: number;
  frameHeight: number;
  columns: number;
  rows: number;
  duration: number;
  alignment: FrameAlignment;
  padding: number;
  removeBackground: boolean;
}

export interface ImportDialogState {
  settings: ImportSettings;
  /** Boxes found by detection and edited by hand (automatic mode). */
  detected: SliceCell[];
  excluded: ReadonlySet<number>;
  active: number;
  playing: boolean;
  errorKey: string | null;
}

/** Boxes the add button creates at most. */
export const MAX_ADDED_BOXES = MAX_DETECTED_BOXES;
/** Side of a box the add button creates, where the image is that large. */
const ADDED_BOX_SIDE = 32;

/** The top-left pixel with its alpha made opaque: the usual background of a sheet drawn on a colour. */
export function opaqueCorner(image: Raster): number {
  return (image.pixels[0] | 0xff) >>> 0;
}

export function canImportSingle(image: Raster): boolean {
  return image.width <= MAX_CANVAS_SIZE && image.height <= MAX_CANVAS_SIZE;
}

export function initialImportState(image: Raster): ImportDialogState {
  return {
    settings: {
      mode: canImportSingle(image) ? "single" : "sheet",
      target: "new",
      gridMode: "size",
      frameWidth: 32,
      frameHeight: 32,
      columns: 1,
      rows: 1,
      marginX: 0,
      marginY: 0,
      spacingX: 0,
      spacingY: 0,
      order: "row",
      ignoreRemainder: true,
      duration: DEFAULT_IMPORT_DURATION_MS,
      background: "alpha",
      color: opaqueCorner(image),
      tolerance: 0,
      alpha: 0,
      minArea: 2,
      gap: 0,
      alignment: "bottom-center",
      padding: 0,
      removeBackground: false,
    },
    detected: [],
    excluded: new Set(),
    active: 0,
    playing: false,
    errorKey: null,
  };
}

export function sliceOptionsOf(settings: ImportSettings): SliceOptions {
  const { marginX, marginY, spacingX, spacingY, order, ignoreRemainder } = settings;
  return { marginX, marginY, spacingX, spacingY, order, ignoreRemainder };
}

export function detectOptionsOf(settings: ImportSettings): SpriteDetectOptions {
  const { background, color, tolerance, alpha, minArea, gap, order } = settings;
  return { background, color, tolerance, alpha, minArea, gap, order };
}

export function isAutomatic(settings: ImportSettings): boolean {
  return settings.mode === "sheet" && settings.gridMode === "auto";
}

/** The grid the settings describe, or null (automatic mode, or a grid that does not fit). */
export function importGrid(image: Raster, settings: ImportSettings): SheetGrid | null {
  if (isAutomatic(settings)) return null;
  try {
    if (settings.mode === "single") return sliceGridBySize(image, image.width, image.height);
    if (settings.gridMode === "count") return sliceGridByCount(image, settings.columns, settings.rows, sliceOptionsOf(settings));
    return sliceGridBySize(image, settings.frameWidth, settings.frameHeight, sliceOptionsOf(settings));
  } catch {
    return null;
  }
}

export interface ImportDerived {
  automatic: boolean;
  grid: SheetGrid | null;
  cells: SliceCell[];
  /** The active index, within the cells (0 without cells). */
  active: number;
  included: SliceCell[];
  outputWidth: number;
  outputHeight: number;
  valid: boolean;
  /** Pixels the grid leaves unused on each axis (grid modes only). */
  remainder: { x: number; y: number } | null;
}

export function deriveImport(image: Raster, state: ImportDialogState): ImportDerived {
  const { settings } = state;
  const automatic = isAutomatic(settings);
  const grid = importGrid(image, settings);
  const cells = automatic ? state.detected : (grid?.cells ?? []);
  const active = Math.max(0, Math.min(state.active, cells.length - 1));
  const included = cells.filter((_, index) => !state.excluded.has(index));
  const extra = automatic ? 2 * settings.padding : 0;
  const outputWidth = included.length ? Math.max(...included.map((cell) => cell.width)) + extra : 0;
  const outputHeight = included.length ? Math.max(...included.map((cell) => cell.height)) + extra : 0;
  const valid =
    included.length >= 1 &&
    included.length <= MAX_FRAMES &&
    outputWidth <= MAX_CANVAS_SIZE &&
    outputHeight <= MAX_CANVAS_SIZE &&
    outputWidth * outputHeight * included.length <= MAX_DOCUMENT_PIXELS &&
    (settings.mode !== "sheet" || isIntegerIn(settings.duration, MIN_FRAME_DURATION_MS, MAX_FRAME_DURATION_MS)) &&
    (!automatic || isIntegerIn(settings.padding, 0, MAX_FRAME_PADDING));
  const remainder =
    grid && settings.mode === "sheet"
      ? {
          x: image.width - 2 * settings.marginX - grid.columns * grid.width - (grid.columns - 1) * settings.spacingX,
          y: image.height - 2 * settings.marginY - grid.rows * grid.height - (grid.rows - 1) * settings.spacingY,
        }
      : null;
  return { automatic, grid, cells, active, included, outputWidth, outputHeight, valid, remainder };
}

const DETECTION_SETTINGS = ["background", "color", "tolerance", "alpha", "minArea", "gap"] as const;

/** Identifies a grid by its cells: equal keys, equal cells in equal order. */
function gridKey(grid: SheetGrid | null): string {
  return grid ? JSON.stringify(grid.cells) : "";
}

/**
 * Applies a change of settings with the resets it implies. `abortDetection`
 * says that a running detection no longer belongs to these settings.
 */
export function changeSettings(image: Raster, state: ImportDialogState, patch: Partial<ImportSettings>): { state: ImportDialogState; abortDetection: boolean } {
  const before = state.settings;
  const settings = { ...before, ...patch };
  const modeChanged = settings.mode !== before.mode;
  const gridModeChanged = settings.gridMode !== before.gridMode;
  if (modeChanged) settings.target = "new";
  if (gridModeChanged) {
    const previous = importGrid(image, before);
    if (previous && settings.gridMode === "count") {
      settings.columns = previous.columns;
      settings.rows = previous.rows;
    } else if (previous && settings.gridMode === "size") {
      settings.frameWidth = previous.width;
      settings.frameHeight = previous.height;
    }
  }
  let next: ImportDialogState = { ...state, settings };
  let abortDetection = false;
  const detectionChanged = DETECTION_SETTINGS.some((key) => settings[key] !== before[key]);
  if (detectionChanged || modeChanged || gridModeChanged) {
    abortDetection = true;
    next = { ...next, detected: [], excluded: new Set(), errorKey: null, playing: false };
  }
  if (settings.order !== before.order) {
    abortDetection = true;
    if (isAutomatic(settings)) next = sortCells(next);
  }
  if (modeChanged || gridModeChanged || gridKey(importGrid(image, settings)) !== gridKey(importGrid(image, before))) {
    next = { ...next, excluded: new Set(), active: 0, playing: false };
  }
  return { state: next, abortDetection };
}

/** A finished detection's boxes replace the detected ones. */
export function detectionFinished(state: ImportDialogState, boxes: SliceCell[]): ImportDialogState {
  return { ...state, detected: boxes, excluded: new Set(), active: 0, errorKey: boxes.length ? null : "sliceNoResults" };
}

export function addCell(image: Raster, state: ImportDialogState): ImportDialogState {
  if (state.detected.length >= MAX_ADDED_BOXES) return state;
  const cell = { x: 0, y: 0, width: Math.min(ADDED_BOX_SIDE, image.width), height: Math.min(ADDED_BOX_SIDE, image.height) };
  return { ...state, detected: [...state.detected, cell], active: state.detected.length };
}

/** The detected boxes in reading order; exclusions and the active cell move with their boxes. */
export function sortCells(state: ImportDialogState): ImportDialogState {
  const sorted = orderBoxes(
    state.detected.map((cell, index) => ({ ...cell, index })),
    state.settings.order,
  );
  const position = new Map(sorted.map((cell, at) => [cell.index, at]));
  return {
    ...state,
    detected: sorted.map(({ x, y, width, height }) => ({ x, y, width, height })),
    excluded: new Set([...state.excluded].filter((index) => position.has(index)).map((index) => position.get(index)!)),
    active: position.get(state.active) ?? 0,
  };
}

/** Removes the active box; exclusions of the boxes after it move down with them. */
export function deleteCell(state: ImportDialogState): ImportDialogState {
  const at = state.active;
  if (at < 0 || at >= state.detected.length) return state;
  const excluded = new Set<number>();
  for (const index of state.excluded) {
    if (index < at) excluded.add(index);
    else if (index > at) excluded.add(index - 1);
  }
  return { ...state, detected: state.detected.filter((_, index) => index !== at), excluded };
}

/** Replaces box `index` when the new one is whole and inside the image; stops playback. */
export function replaceCell(image: Raster, state: ImportDialogState, index: number, cell: SliceCell): ImportDialogState {
  if (index < 0 || index >= state.detected.length || !isCellInside(cell, image.width, image.height)) return state;
  const detected = state.detected.slice();
  detected[index] = { x: cell.x, y: cell.y, width: cell.width, height: cell.height };
  return { ...state, detected, playing: false };
}

export function toggleIncluded(state: ImportDialogState, index: number): ImportDialogState {
  const excluded = new Set(state.excluded);
  if (excluded.has(index)) excluded.delete(index);
  else excluded.add(index);
  return { ...state, excluded };
}

export function includeAll(state: ImportDialogState): ImportDialogState {
  return { ...state, excluded: new Set() };
}

export function excludeAll(state: ImportDialogState, count: number): ImportDialogState {
  return { ...state, excluded: new Set(Array.from({ length: count }, (_, index) => index)) };
}

/** The previous or next cell, wrapping, included or not; stops playback. */
export function stepCell(state: ImportDialogState, count: number, step: 1 | -1): ImportDialogState {
  if (count < 1) return state;
  const active = Math.max(0, Math.min(state.active, count - 1));
  return { ...state, active: (active + step + count) % count, playing: false };
}

/** The next included cell after the active one, wrapping (one playback step). */
export function nextIncluded(state: ImportDialogState, count: number): ImportDialogState {
  for (let step = 1; step <= count; step++) {
    const index = (state.active + step) % count;
    if (!state.excluded.has(index)) return { ...state, active: index };
  }
  return state;
}

/** Whether playback can run: valid settings and at least two included cells. */
export function canPlay(derived: ImportDerived): boolean {
  return derived.valid && derived.included.length >= 2;
}

/**
 * What confirming imports: `layer` for the whole image as a layer of the
 * current frame, else a new project. Throws "importGridError" when the cells
 * cannot become frames.
 */
export function confirmImport(image: Raster, state: ImportDialogState, canLayer: boolean): { layer: true } | { project: Project } {
  const { settings } = state;
  if (settings.target === "layer" && settings.mode === "single" && canLayer) return { layer: true };
  const derived = deriveImport(image, state);
  const duration = settings.mode === "single" ? DEFAULT_IMPORT_DURATION_MS : settings.duration;
  if (!derived.automatic) return { project: framesFromCells(image, derived.included, duration) };
  const detectOptions = detectOptionsOf(settings);
  return {
    project: framesFromCells(image, derived.included, duration, {
      alignment: settings.alignment,
      padding: settings.padding,
      removeBackground: settings.removeBackground ? (pixel) => isBackgroundPixel(pixel, detectOptions) : undefined,
    }),
  };
}
