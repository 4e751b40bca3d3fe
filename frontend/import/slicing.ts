/**
 * Cutting a sprite sheet into cells, and turning a list of cells into a new
 * project with one frame per cell. A grid is given either by its cell size or
 * by its column and row counts; margins count on both sides of the sheet and
 * spacing lies between neighbouring cells. Without `ignoreRemainder` the grid
 * must cover the sheet exactly, so a miscounted sheet is refused rather than
 * sliced off by a few pixels.
 *
 * Every function is pure: fresh arrays out, inputs untouched. Failures are
 * thrown as "importGridError" (the message key the dialog shows) or the
 * raster check's "Invalid raster dimensions".
 */
import { isIntegerIn } from "../model/values";
import {
  MAX_CANVAS_SIZE,
  MAX_DOCUMENT_PIXELS,
  MAX_FRAMES,
  MAX_FRAME_DURATION_MS,
  MAX_NAME_LENGTH,
  MIN_FRAME_DURATION_MS,
  createCel,
  createProject,
  newId,
  type Pixel,
  type Project,
} from "../model/document";
import { MAX_RASTER_SIDE, assertRaster, isCellInside, type Raster, type SliceCell } from "./raster";

export type SliceOrder = "row" | "column";
export type FrameAlignment = "top-left" | "center" | "bottom-center";

export interface SliceOptions {
  marginX?: number;
  marginY?: number;
  spacingX?: number;
  spacingY?: number;
  order?: SliceOrder;
  ignoreRemainder?: boolean;
}

export interface SheetGrid {
  /** The cell size. */
  width: number;
  height: number;
  columns: number;
  rows: number;
  /** columns x rows cells in the chosen order. */
  cells: SliceCell[];
}

export interface FrameBuildOptions {
  alignment?: FrameAlignment;
  /** Transparent pixels added on every side, 0..32. */
  padding?: number;
  /** Pixels for which it answers true become transparent. */
  removeBackground?: (pixel: Pixel) => boolean;
}

/** The largest padding around a built frame. */
export const MAX_FRAME_PADDING = 32;
export const DEFAULT_IMPORT_DURATION_MS = 100;

function gridError(): Error {
  return new Error("importGridError");
}

type ResolvedSliceOptions = Required<SliceOptions>;

/** The options with their defaults, or null when a margin, spacing or order is out of range. */
function resolveOptions(options: SliceOptions): ResolvedSliceOptions | null {
  const { marginX = 0, marginY = 0, spacingX = 0, spacingY = 0, order = "row", ignoreRemainder = false } = options;
  const distances = [marginX, marginY, spacingX, spacingY];
  if (!distances.every((value) => isIntegerIn(value, 0, MAX_RASTER_SIDE))) return null;
  if (order !== "row" && order !== "column") return null;
  return { marginX, marginY, spacingX, spacingY, order, ignoreRemainder: ignoreRemainder === true };
}

/** The grid once its counts and cell size are whole and within the frame and pixel budgets. */
function placeCells(cellWidth: number, cellHeight: number, columns: number, rows: number, options: ResolvedSliceOptions): SheetGrid {
  const sizesValid = isIntegerIn(cellWidth, 1, MAX_CANVAS_SIZE) && isIntegerIn(cellHeight, 1, MAX_CANVAS_SIZE);
  const countsValid = Number.isInteger(columns) && Number.isInteger(rows) && columns >= 1 && rows >= 1;
  if (!sizesValid || !countsValid || columns * rows > MAX_FRAMES || cellWidth * cellHeight * columns * rows > MAX_DOCUMENT_PIXELS) {
    throw gridError();
  }
  const cells: SliceCell[] = [];
  for (let i = 0; i < columns * rows; i++) {
    const column = options.order === "row" ? i % columns : Math.floor(i / rows);
    const row = options.order === "row" ? Math.floor(i / columns) : i % rows;
    cells.push({
      x: options.marginX + column * (cellWidth + options.spacingX),
      y: options.marginY + row * (cellHeight + options.spacingY),
      width: cellWidth,
      height: cellHeight,
    });
  }
  return { width: cellWidth, height: cellHeight, columns, rows, cells };
}

/** A grid of cells of `cellWidth` x `cellHeight`, as many as fit. */
export function sliceGridBySize(raster: Raster, cellWidth: number, cellHeight: number, options: SliceOptions = {}): SheetGrid {
  assertRaster(raster);
  const resolved = resolveOptions(options);
  if (!resolved || !isIntegerIn(cellWidth, 1, MAX_CANVAS_SIZE) || !isIntegerIn(cellHeight, 1, MAX_CANVAS_SIZE)) throw gridError();
  let columns = (raster.width - 2 * resolved.marginX + resolved.spacingX) / (cellWidth + resolved.spacingX);
  let rows = (raster.height - 2 * resolved.marginY + resolved.spacingY) / (cellHeight + resolved.spacingY);
  if (resolved.ignoreRemainder) {
    columns = Math.floor(columns);
    rows = Math.floor(rows);
  }
  return placeCells(cellWidth, cellHeight, columns, rows, resolved);
}

/** A grid of `columns` x `rows` cells of equal size. */
export function sliceGridByCount(raster: Raster, columns: number, rows: number, options: SliceOptions = {}): SheetGrid {
  assertRaster(raster);
  if (!isIntegerIn(columns, 1, MAX_FRAMES) || !isIntegerIn(rows, 1, MAX_FRAMES)) throw gridError();
  const resolved = resolveOptions(options);
  if (!resolved) throw gridError();
  let cellWidth = (raster.width - 2 * resolved.marginX - (columns - 1) * resolved.spacingX) / columns;
  let cellHeight = (raster.height - 2 * resolved.marginY - (rows - 1) * resolved.spacingY) / rows;
  if (resolved.ignoreRemainder) {
    cellWidth = Math.floor(cellWidth);
    cellHeight = Math.floor(cellHeight);
  }
  return placeCells(cellWidth, cellHeight, columns, rows, resolved);
}

/** Where a cell of this size lands inside a frame. */
function cellOffset(alignment: FrameAlignment, padding: number, frameWidth: number, frameHeight: number, cell: SliceCell) {
  switch (alignment) {
    case "top-left":
      return { x: padding, y: padding };
    case "center":
      return { x: Math.floor((frameWidth - cell.width) / 2), y: Math.floor((frameHeight - cell.height) / 2) };
    case "bottom-center":
      return { x: Math.floor((frameWidth - cell.width) / 2), y: frameHeight - padding - cell.height };
  }
}

/**
 * A new project with one frame per cell, in the list's order. Every frame
 * has the largest cell's size plus the padding on each side.
 */
export function framesFromCells(
  raster: Raster,
  cells: readonly SliceCell[],
  durationMs = DEFAULT_IMPORT_DURATION_MS,
  options: FrameBuildOptions = {},
): Project {
  assertRaster(raster);
  const { alignment = "top-left", padding = 0, removeBackground } = options;
  const alignments: readonly unknown[] = ["top-left", "center", "bottom-center"];
  if (
    !Array.isArray(cells) ||
    cells.length < 1 ||
    cells.length > MAX_FRAMES ||
    !isIntegerIn(durationMs, MIN_FRAME_DURATION_MS, MAX_FRAME_DURATION_MS) ||
    !isIntegerIn(padding, 0, MAX_FRAME_PADDING) ||
    !alignments.includes(alignment)
  ) {
    throw gridError();
  }
  if (!cells.every((cell) => isCellInside(cell, raster.width, raster.height))) throw gridError();
  const frameWidth = Math.max(...cells.map((cell) => cell.width)) + 2 * padding;
  const frameHeight = Math.max(...cells.map((cell) => cell.height)) + 2 * padding;
  if (frameWidth > MAX_CANVAS_SIZE || frameHeight > MAX_CANVAS_SIZE || frameWidth * frameHeight * cells.length > MAX_DOCUMENT_PIXELS) {
    throw gridError();
  }

  const project = createProject(frameWidth, frameHeight, raster.name.slice(0, MAX_NAME_LENGTH));
  project.frames = cells.map((cell) => {
    const cel = createCel(frameWidth, frameHeight);
    const offset = cellOffset(alignment, padding, frameWidth, frameHeight, cell);
    for (let row = 0; row < cell.height; row++) {
      const from = (cell.y + row) * raster.width + cell.x;
      const to = (offset.y + row) * frameWidth + offset.x;
      if (removeBackground) {
        for (let column = 0; column < cell.width; column++) {
          const pixel = raster.pixels[from + column];
          cel[to + column] = removeBackground(pixel) ? 0 : pixel;
        }
      } else {
        cel.set(raster.pixels.subarray(from, from + cell.width), to);
      }
    }
    return { id: newId(), durationMs, cels: [cel] };
  });
  return project;
}
