/**
 * The engine's painting operations: single pixels, brush lines, tone lines,
 * shapes with their live preview, and the pixel-perfect pencil.
 *
 * Everything painted within one stroke is computed from the pixel's value
 * before the stroke (`strokeBase`), so crossing a pixel twice paints it once
 * and a half-transparent brush does not build up. The rasterisers already
 * drop pixels outside the canvas and the selection, so their indices are
 * written with `writeStrokePixel` directly. Painting on a hidden or locked
 * layer does nothing; a refused argument raises before anything changes.
 */
import { blendCelInto } from "../blend";
import { compositeFrame } from "../composite";
import type { Frame, Pixel, Project } from "../document";
import type { OpsEngine } from "./types";
import { lineStamp, type BrushOptions } from "../algorithms/brush";
import { pickTwoColor, requireTwoColors } from "../algorithms/dither";
import type { Point } from "../algorithms/geometry";
import { applyPaint, tonePixel, type PaintColor, type PaintOperation, type ToneMode } from "../algorithms/paint";
import { shapeStamp, type ShapeKind } from "../algorithms/shape";
import { PixelPerfectStroke } from "../stroke";

/** Paints every index with its paint (the two-colour pattern picks one per pixel) as part of the open stroke. */
function paintIndices(
  engine: OpsEngine,
  indices: Int32Array,
  options: Partial<BrushOptions>,
  primary: PaintColor,
  alternate: PaintColor | null | undefined,
): void {
  const { width, height } = engine.document;
  const twoColor = options.dither === "twoColor";
  const cel = engine.pixels;
  if (!twoColor) {
    engine.paintStrokeIndices(indices, (before) => applyPaint(before, primary.color, primary.operation), cel);
    return;
  }
  for (let i = 0; i < indices.length; i++) {
    const index = indices[i];
    const paint = twoColor ? pickTwoColor(index, width, height, options, primary, alternate) : primary;
    engine.writeStrokePixel(index, applyPaint(engine.strokeBase(index, cel), paint.color, paint.operation), cel);
  }
}

/** Ends a painting operation that leaves the stroke open: the canvas shows the new pixels. */
function showStrokePixels(engine: OpsEngine): void {
  engine.invalidatePainted();
  engine.emit();
}

/** `setPixel` of the colour applied to the pixel's value before the stroke. */
export function paintPixel(engine: OpsEngine, index: number, color: Pixel, operation: PaintOperation): void {
  const { width, height } = engine.document;
  if (!Number.isInteger(index) || index < 0 || index >= width * height) return;
  const x = index % width;
  engine.setPixel(x, (index - x) / width, applyPaint(engine.strokeBase(index), color, operation));
}

/** The brush along a straight line, as part of the open stroke. */
export function line(
  engine: OpsEngine,
  x0: number,
  y0: number,
  x1: number,
  y1: number,
  color: Pixel,
  options: Partial<BrushOptions> = {},
  operation: PaintOperation = "replace",
  alternate?: PaintColor | null,
): void {
  requireTwoColors(options, alternate);
  if (!engine.editable) return;
  const { width, height } = engine.document;
  const indices = lineStamp({ x: x0, y: y0 }, { x: x1, y: y1 }, width, height, options, engine.selection);
  paintIndices(engine, indices, options, { color, operation }, alternate);
  showStrokePixels(engine);
}

/** Lightens or darkens along a straight line, as part of the open stroke; tones do not build up within a stroke. */
export function toneLine(
  engine: OpsEngine,
  x0: number,
  y0: number,
  x1: number,
  y1: number,
  mode: ToneMode,
  strength: number,
  options: Partial<BrushOptions> = {},
): void {
  tonePixel(0, mode, strength);
  if (!engine.editable) return;
  const { width, height } = engine.document;
  const indices = lineStamp({ x: x0, y: y0 }, { x: x1, y: y1 }, width, height, options, engine.selection);
  for (let i = 0; i < indices.length; i++) {
    const index = indices[i];
    engine.writeStrokePixel(index, tonePixel(engine.strokeBase(index), mode, strength));
  }
  showStrokePixels(engine);
}

/** The composite of the layers under the current one, kept while the engine does not change. */
interface LayersBelow {
  revision: number;
  document: Project;
  frame: Frame;
  layerIndex: number;
  image: Uint32Array;
}

const layersBelow = new WeakMap<OpsEngine, LayersBelow>();

/**
 * The visible layers of the current frame under the current layer,
 * composited. A shape preview is asked for on every pointer move of a drag
 * while nothing else changes, so the result is kept until the engine
 * notifies a change (every change does) or another cel becomes current.
 */
function compositeBelow(engine: OpsEngine): Uint32Array {
  const { document, frame, layerIndex } = engine;
  const revision = engine.getRevision();
  const kept = layersBelow.get(engine);
  if (
    kept !== undefined && kept.revision === revision && kept.document === document &&
    kept.frame === frame && kept.layerIndex === layerIndex
  ) {
    return kept.image;
  }
  const below: Project = {
    ...document,
    layers: document.layers.slice(0, layerIndex),
    frames: [{ ...frame, cels: frame.cels.slice(0, layerIndex) }],
  };
  const image = compositeFrame(below, 0);
  layersBelow.set(engine, { revision, document, frame, layerIndex, image });
  return image;
}

/** A shape as the canvas asks for it: the preview and the painted stroke take the same arguments. */
export type ShapeArgs = [
  kind: ShapeKind,
  start: Point,
  end: Point,
  color: Pixel,
  filled?: boolean,
  options?: Partial<BrushOptions>,
  operation?: PaintOperation,
  alternate?: PaintColor | null,
];

/** The pixels a shape covers (none on a hidden or locked layer) and the paints it lays on them. */
function shapeStroke(
  engine: OpsEngine,
  [kind, start, end, color, filled = false, options = {}, operation = "replace", alternate]: ShapeArgs,
) {
  requireTwoColors(options, alternate);
  const { width, height } = engine.document;
  const indices = engine.editable ? shapeStamp(kind, start, end, filled, width, height, options, engine.selection) : new Int32Array(0);
  const primary: PaintColor = { color, operation };
  return { indices, options, primary, alternate };
}

/**
 * The current frame as it would look with the shape painted; changes
 * nothing. Only the current layer and those above it are blended per call:
 * compositing is per pixel and bottom to top, so the layers below give the
 * same image as long as nothing changes.
 */
export function previewShape(engine: OpsEngine, ...args: ShapeArgs): Uint32Array {
  const { indices, options, primary, alternate } = shapeStroke(engine, args);
  const { document, layerIndex } = engine;
  const { width, height } = document;
  const copy = engine.pixels.slice();
  if (indices.length > 0) {
    const twoColor = options.dither === "twoColor";
    // Painting "over" is the normal blend at full opacity (a transparent
    // colour changing nothing in both), so a shape of such paints is
    // blended in one pass of the compositing loop.
    const allOver = primary.operation === "over" && (!twoColor || !alternate || alternate.operation === "over");
    const colors = allOver ? new Uint32Array(width * height) : copy;
    for (let i = 0; i < indices.length; i++) {
      const index = indices[i];
      const paint = twoColor ? pickTwoColor(index, width, height, options, primary, alternate) : primary;
      colors[index] = allOver ? paint.color : applyPaint(copy[index], paint.color, paint.operation);
    }
    if (allOver) blendCelInto(copy, colors, 1, "normal");
  }
  const image = compositeBelow(engine).slice();
  const cels = engine.frame.cels;
  for (let index = layerIndex; index < document.layers.length; index++) {
    const layer = document.layers[index];
    if (!layer.visible || layer.opacity === 0) continue;
    blendCelInto(image, index === layerIndex ? copy : cels[index], layer.opacity, layer.blendMode ?? "normal");
  }
  return image;
}

/** Paints the shape as one stroke and one history entry. */
export function shape(engine: OpsEngine, ...args: ShapeArgs): void {
  const { indices, options, primary, alternate } = shapeStroke(engine, args);
  if (!engine.editable) return;
  engine.beginStroke();
  engine.reserveStroke(indices.length);
  paintIndices(engine, indices, options, primary, alternate);
  engine.invalidatePainted();
  const committed = engine.stateId;
  engine.endStroke();
  // A shape that changed nothing commits nothing, and so did not notify yet.
  if (engine.stateId === committed) engine.emit();
}

/**
 * Starts a pixel-perfect pencil stroke (a solid one-pixel brush). The brush
 * is checked before the previous stroke ends, so a refused brush leaves that
 * stroke as it was.
 */
export function beginPixelPerfectStroke(
  engine: OpsEngine,
  color: Pixel,
  brush: Partial<BrushOptions> = {},
  operation: PaintOperation = "replace",
): void {
  const { width, height } = engine.document;
  const path = new PixelPerfectStroke(width, height, brush, engine.selection);
  engine.endStroke();
  engine.perfectStroke = engine.editable ? { path, color, operation } : null;
}

/**
 * Extends the pixel-perfect stroke to (x, y). A pixel it covers is painted
 * from its value before the stroke; a corner it takes back gets exactly that
 * value again.
 */
export function appendPixelPerfect(engine: OpsEngine, x: number, y: number): void {
  const stroke = engine.perfectStroke;
  if (stroke === null || !engine.editable) return;
  for (const [index, covered] of stroke.path.append({ x, y })) {
    if (covered) {
      engine.writeStrokePixel(index, applyPaint(engine.strokeBase(index), stroke.color, stroke.operation));
    } else if (engine.pending.has(index)) {
      // A pixel without a pending record never changed, so there is nothing to put back.
      engine.writeStrokePixel(index, engine.strokeBase(index));
    }
  }
  showStrokePixels(engine);
}
