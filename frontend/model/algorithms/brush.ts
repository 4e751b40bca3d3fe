/**
 * The brush: which canvas pixels stamping it along a path paints.
 *
 * A stroke is rasterised into a list of pixel indices (y * width + x), not an
 * image: each index once, in the order it was first painted, so the engine
 * can feed the pixels into the open stroke and the canvas can preview them.
 * The stamp (the brush's cells around its hot spot) is built once per call;
 * every cell of every stamp is placed on the canvas together with its mirror
 * images, wrapped in tile mode, and kept when it lies on the canvas, in the
 * selection and on the dither pattern.
 *
 * Hot path: a pointer move of a 32-pixel round brush with both mirrors places
 * thousands of cells per point. Duplicates are caught with a generation-
 * stamped mark per canvas pixel and the answer is gathered in a typed buffer;
 * both are kept between calls, so rasterising allocates only its answer.
 */
import { MAX_CANVAS_SIZE } from "../document";
import { SOLID_LEVEL, ditherLevel, isDitherMode, levelAllows, type DitherMode } from "./dither";
import type { Point } from "./geometry";
import { traceLine } from "./line";
import { selectionContains, type Selection } from "./selection";

export type BrushTip = "square" | "circle";

export interface BrushOptions {
  /** 1..MAX_BRUSH_SIZE pixels across. */
  size: number;
  tip: BrushTip;
  mirrorX: boolean;
  mirrorY: boolean;
  dither: DitherMode;
  /** Tile mode: coordinates wrap around the canvas. */
  wrap?: boolean;
  /** Lines only: draw a uniform line. */
  uniformLine?: boolean;
}

export const MAX_BRUSH_SIZE = 32;

export const DEFAULT_BRUSH: Readonly<BrushOptions> = Object.freeze({
  size: 1,
  tip: "square",
  mirrorX: false,
  mirrorY: false,
  dither: "off",
});

/** Paint points may lie this far from the origin: four times the largest canvas side. */
export const MAX_PAINT_COORDINATE = 4 * MAX_CANVAS_SIZE;

/**
 * The options laid over `DEFAULT_BRUSH` (a field given as undefined counts as
 * missing) and checked: "Invalid brush" for a size, tip, mirror flag or dither
 * outside their values, "Invalid wrap mode" for a wrap that is not a boolean.
 * Other fields pass through.
 */
export function normalizeBrush(options: Partial<BrushOptions> = {}): BrushOptions {
  const brush: BrushOptions = { ...DEFAULT_BRUSH };
  for (const [key, value] of Object.entries(options)) {
    if (value !== undefined) (brush as unknown as Record<string, unknown>)[key] = value;
  }
  if (
    !Number.isInteger(brush.size) || brush.size < 1 || brush.size > MAX_BRUSH_SIZE ||
    (brush.tip !== "square" && brush.tip !== "circle") ||
    typeof brush.mirrorX !== "boolean" || typeof brush.mirrorY !== "boolean" ||
    !isDitherMode(brush.dither)
  ) {
    throw new Error("Invalid brush");
  }
  if (brush.wrap !== undefined && typeof brush.wrap !== "boolean") throw new Error("Invalid wrap mode");
  return brush;
}

export function checkPaintDimensions(width: number, height: number): void {
  if (
    !Number.isInteger(width) || !Number.isInteger(height) ||
    width < 1 || height < 1 || width > MAX_CANVAS_SIZE || height > MAX_CANVAS_SIZE
  ) {
    throw new Error("Invalid paint dimensions");
  }
}

export function checkPaintPoint(point: Point): void {
  if (
    typeof point !== "object" || point === null ||
    !Number.isInteger(point.x) || !Number.isInteger(point.y) ||
    Math.abs(point.x) > MAX_PAINT_COORDINATE || Math.abs(point.y) > MAX_PAINT_COORDINATE
  ) {
    throw new Error("Invalid paint point");
  }
}

/**
 * A brush tip's cells relative to its hot spot, row by row (even sizes reach
 * one pixel further right and down), and for each one-pixel step the cells
 * that the stamp one step back did not cover: along a line, only those can
 * paint anything new, which for a 32-pixel round tip is a tenth of its cells.
 */
class BrushStamp {
  readonly dx: Int32Array;
  readonly dy: Int32Array;
  /** Every cell, in order. */
  readonly all: Int32Array;
  private readonly offset: number;
  /** size x size, 1 where the tip has a cell. */
  private readonly grid: Uint8Array;
  /** By (stepY + 1) * 3 + stepX + 1. */
  private readonly leading: (Int32Array | undefined)[] = new Array(9);

  constructor(private readonly size: number, tip: BrushTip) {
    this.offset = -Math.floor((size - 1) / 2);
    const centre = (size - 1) / 2;
    const radius = Math.max(0.5, (size - 0.5) / 2);
    this.grid = new Uint8Array(size * size);
    const dx: number[] = [];
    const dy: number[] = [];
    for (let p = 0; p < size; p++) {
      for (let q = 0; q < size; q++) {
        if (tip === "circle" && (q - centre) ** 2 + (p - centre) ** 2 > radius * radius) continue;
        this.grid[p * size + q] = 1;
        dx.push(q + this.offset);
        dy.push(p + this.offset);
      }
    }
    this.dx = Int32Array.from(dx);
    this.dy = Int32Array.from(dy);
    this.all = Int32Array.from(dx, (_, cell) => cell);
  }

  /** The cells (indices into dx, dy) that a stamp one step of (stepX, stepY) back leaves uncovered, in order. */
  leadingCells(stepX: number, stepY: number): Int32Array {
    const key = (stepY + 1) * 3 + stepX + 1;
    let cells = this.leading[key];
    if (cells === undefined) {
      const { size, offset, grid } = this;
      const list: number[] = [];
      for (let cell = 0; cell < this.dx.length; cell++) {
        // The previous stamp covered this pixel when the cell one step further on is part of the tip.
        const q = this.dx[cell] - offset + stepX;
        const p = this.dy[cell] - offset + stepY;
        if (q < 0 || p < 0 || q >= size || p >= size || grid[p * size + q] === 0) list.push(cell);
      }
      cells = this.leading[key] = Int32Array.from(list);
    }
    return cells;
  }
}

const stamps = new Map<string, BrushStamp>();

function brushStamp(size: number, tip: BrushTip): BrushStamp {
  const key = `${tip}${size}`;
  let stamp = stamps.get(key);
  if (stamp === undefined) {
    stamp = new BrushStamp(size, tip);
    stamps.set(key, stamp);
  }
  return stamp;
}

// Scratch kept between calls: `marks[i] === generation` means that canvas
// pixel i was already decided in the current rasterisation, `wholeRows[y]
// === generation` that every pixel of row y was; `found` gathers the painted
// indices (at most one per canvas pixel).
let marks = new Uint32Array(0);
let found = new Int32Array(0);
const wholeRows = new Uint32Array(MAX_CANVAS_SIZE);
let generation = 0;

function beginRasterisation(cells: number): number {
  if (marks.length < cells) {
    marks = new Uint32Array(cells);
    found = new Int32Array(cells);
    generation = 0;
  }
  if (generation === 0xffffffff) {
    marks.fill(0);
    wholeRows.fill(0);
    generation = 0;
  }
  return ++generation;
}

/** One rasterisation in progress; lives only inside `rasterizeWith`, so two never share the scratch. */
class BrushRaster implements BrushStamper {
  private readonly tip: BrushStamp;
  private readonly wrap: boolean;
  private readonly mirrorX: boolean;
  private readonly mirrorY: boolean;
  private readonly level: number;
  private readonly generation: number;
  private count = 0;
  /** The last point stamped; every pixel its stamp covers is already decided. */
  private lastX = Number.NaN;
  private lastY = Number.NaN;

  constructor(
    private readonly width: number,
    private readonly height: number,
    brush: BrushOptions,
    private readonly selection: Selection | null,
  ) {
    this.tip = brushStamp(brush.size, brush.tip);
    this.wrap = brush.wrap === true;
    this.mirrorX = brush.mirrorX;
    this.mirrorY = brush.mirrorY;
    this.level = ditherLevel(brush.dither);
    this.generation = beginRasterisation(width * height);
  }

  /** Stamps the brush with its hot spot at (px, py), mirror images included. */
  stamp(px: number, py: number): void {
    const { width, height, mirrorX, mirrorY } = this;
    const { dx, dy } = this.tip;
    const stepX = px - this.lastX;
    const stepY = py - this.lastY;
    const cells =
      Math.abs(stepX) <= 1 && Math.abs(stepY) <= 1 ? this.tip.leadingCells(stepX, stepY) : this.tip.all;
    this.lastX = px;
    this.lastY = py;
    for (let i = 0; i < cells.length; i++) {
      const cell = cells[i];
      const x = px + dx[cell];
      const y = py + dy[cell];
      this.place(x, y);
      if (mirrorX) this.place(width - 1 - x, y);
      if (mirrorY) this.place(x, height - 1 - y);
      if (mirrorX && mirrorY) this.place(width - 1 - x, height - 1 - y);
    }
  }

  /**
   * Stamps the brush at every point of the row run fromX..toX, left to right.
   * With a one-pixel brush (the shapes' brush) the run is placed directly. In
   * tile mode only a run's first canvas width can paint anything new, and
   * once a run has covered a whole row (and its mirror row), later runs on it
   * are skipped: a shape across the tiled area costs about one canvas.
   */
  stampRun(y: number, fromX: number, toX: number): void {
    if (this.tip.dx.length !== 1) {
      for (let x = fromX; x <= toX; x++) this.stamp(x, y);
      return;
    }
    const { width, height, mirrorX, mirrorY } = this;
    let wholeRow = -1;
    if (this.wrap) {
      const row = ((y % height) + height) % height;
      if (wholeRows[row] === this.generation) return;
      if (toX - fromX + 1 >= width) {
        toX = fromX + width - 1;
        wholeRow = row;
      }
    }
    if (mirrorX || mirrorY || this.wrap || this.selection !== null || this.level < SOLID_LEVEL) {
      for (let x = fromX; x <= toX; x++) {
        this.place(x, y);
        if (mirrorX) this.place(width - 1 - x, y);
        if (mirrorY) this.place(x, height - 1 - y);
        if (mirrorX && mirrorY) this.place(width - 1 - x, height - 1 - y);
      }
      if (wholeRow >= 0) {
        wholeRows[wholeRow] = this.generation;
        if (mirrorY) wholeRows[height - 1 - wholeRow] = this.generation;
      }
      return;
    }
    // A plain run: every pixel on the canvas is painted unless already listed.
    if (y < 0 || y >= height) return;
    const start = y * width + Math.max(fromX, 0);
    const end = y * width + Math.min(toX, width - 1);
    const mark = this.generation;
    let count = this.count;
    for (let index = start; index <= end; index++) {
      if (marks[index] === mark) continue;
      marks[index] = mark;
      found[count++] = index;
    }
    this.count = count;
  }

  private place(x: number, y: number): void {
    const { width, height } = this;
    if (this.wrap) {
      x = ((x % width) + width) % width;
      y = ((y % height) + height) % height;
    } else if (x < 0 || y < 0 || x >= width || y >= height) {
      return;
    }
    const index = y * width + x;
    // Whether a canvas pixel is painted depends only on where it is, so the
    // first decision about it stands for the whole call.
    if (marks[index] === this.generation) return;
    marks[index] = this.generation;
    if (this.selection !== null && !selectionContains(this.selection, x, y)) return;
    if (this.level < SOLID_LEVEL) {
      const fx = this.mirrorX ? Math.min(x, width - 1 - x) : x;
      const fy = this.mirrorY ? Math.min(y, height - 1 - y) : y;
      if (!levelAllows(fx, fy, this.level)) return;
    }
    found[this.count++] = index;
  }

  result(): Int32Array {
    return found.slice(0, this.count);
  }
}

/** How a path drives the brush: a stamp at one point, or stamps along a row run. */
export interface BrushStamper {
  stamp(x: number, y: number): void;
  stampRun(y: number, fromX: number, toX: number): void;
}

/**
 * Runs `draw` with a stamper of the (already normalised) brush and answers
 * the indices painted, each once, in first-painted order. The dimensions must
 * be checked by the caller; `draw` must not rasterise again while it runs.
 */
export function rasterizeWith(
  width: number,
  height: number,
  brush: BrushOptions,
  selection: Selection | null,
  draw: (stamper: BrushStamper) => void,
): Int32Array {
  const raster = new BrushRaster(width, height, brush, selection);
  draw(raster);
  return raster.result();
}

/**
 * The distinct pixel indices that stamping the brush at every point paints,
 * in first-painted order. Raises "Invalid paint dimensions", "Invalid brush",
 * "Invalid wrap mode" and "Invalid paint point".
 */
export function rasterizeStroke(
  points: readonly Point[],
  width: number,
  height: number,
  options: Partial<BrushOptions> = {},
  selection: Selection | null = null,
): Int32Array {
  checkPaintDimensions(width, height);
  const brush = normalizeBrush(options);
  return rasterizeWith(width, height, brush, selection, (stamper) => {
    for (const point of points) {
      checkPaintPoint(point);
      stamper.stamp(point.x, point.y);
    }
  });
}

/** The brush stamped along Bresenham's line from `a` to `b`; the errors of `rasterizeStroke`. */
export function lineStamp(
  a: Point,
  b: Point,
  width: number,
  height: number,
  options: Partial<BrushOptions> = {},
  selection: Selection | null = null,
): Int32Array {
  checkPaintDimensions(width, height);
  const brush = normalizeBrush(options);
  // Every point between two valid ends is valid, so checking the ends checks the line.
  checkPaintPoint(a);
  checkPaintPoint(b);
  return rasterizeWith(width, height, brush, selection, (stamper) =>
    traceLine(a.x, a.y, b.x, b.y, (x, y) => stamper.stamp(x, y)),
  );
}
