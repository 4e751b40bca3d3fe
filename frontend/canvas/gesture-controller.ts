/**
 * The pointer gestures of the editable canvas, apart from the DOM: what a
 * press, a move, a release, a modifier key or a cancel does for each of the
 * nine tools. The component maps pointer positions to canvas pixels and hands
 * them here; this class calls the engine and tells a renderer what to show.
 *
 * Every argument passed to the engine is checked or clamped first (colours,
 * points, the second colour of the two-colour pattern), so no operation is
 * refused mid-gesture; should one throw all the same, the gesture is dropped
 * and the error reported, never left to escape the event handler.
 */
import type { Pixel } from "../model/document";
import type { EditorEngine, Selection } from "../model/engine";
import { inSelection } from "../model/selection-region";
import { MAX_BRUSH_SIZE, rasterizeStroke, type BrushOptions } from "../model/algorithms/brush";
import type { CanvasMoveScope } from "../model/algorithms/canvas-changes";
import { pickTwoColor } from "../model/algorithms/dither";
import { rectFromPoints, snapDiagonal, wrapPoint, type Point, type Rect } from "../model/algorithms/geometry";
import { MAX_LASSO_POINTS } from "../model/algorithms/lasso";
import { resolveBrushColor, type PaintColor, type PaintOperation } from "../model/algorithms/paint";
import { isShapeTool, sampleColor } from "./overlays";
import type { SelectionMode } from "../model/algorithms/selection";
import type { Tool, ToolState } from "./tool-store";
import { isHexColor, isIntegerIn } from "../model/values";

export interface Modifiers {
  shift: boolean;
  /** Control or Meta. */
  ctrl: boolean;
  alt: boolean;
}

export const NO_MODIFIERS: Readonly<Modifiers> = Object.freeze({ shift: false, ctrl: false, alt: false });

/** What the component draws for the controller; tests substitute a recorder. */
export interface CanvasRenderer {
  /** Shows the current frame (with onion skin); unless forced, skips when nothing changed. */
  refresh(force: boolean): void;
  /** Shows a preview composite of the current frame (with onion skin). */
  showComposite(pixels: Uint32Array): void;
  /** The open stroke changed the current cel inside `rect` (document pixels, clipped to the canvas). */
  strokeRegion(rect: Rect): void;
  /** Drops what the renderer keeps for incremental stroke drawing. */
  endStrokeView(): void;
  clearOverlay(): void;
  /** Fills the listed document pixels on the gesture overlay, in every tile. */
  drawBrushPreview(indices: Int32Array, color: (index: number) => string, opacity: number): void;
}

/** What the component shows above the surface, re-rendered on change. */
export interface GestureView {
  /** The tool of the running gesture, or null when idle. */
  tool: Tool | null;
  shape: boolean;
  altPicking: boolean;
  /** The dragged rectangle or the moved region, shown instead of the engine's selection. */
  selectionPreview: Selection | null;
  lassoPath: readonly Point[] | null;
  /** Grows with every change of the lasso path (the path array is reused while it grows). */
  lassoVersion: number;
  /** The scope of a running whole-canvas move. */
  moveScope: CanvasMoveScope | null;
}

const IDLE_VIEW: GestureView = Object.freeze({
  tool: null,
  shape: false,
  altPicking: false,
  selectionPreview: null,
  lassoPath: null,
  lassoVersion: 0,
  moveScope: null,
});

interface Gesture {
  tool: Tool;
  button: number;
  start: Point;
  pointer: Point;
  last: Point;
  color: number;
  operation: PaintOperation;
  alternate: PaintColor | null;
  brush: BrushOptions;
  filled: boolean;
  pixelPerfect: boolean;
  pencilMode: ToolState["pencilMode"];
  strength: number;
  path: Point[];
  selectionMode: SelectionMode;
  wholeMove: boolean;
  baseMove: CanvasMoveScope;
  moveOptions: CanvasMoveScope;
  frameId: string;
  layerId: string;
  /** Lasso selections are rectangle-select gestures with a path. */
  lasso: boolean;
}

function isAlpha(value: number): boolean {
  return isIntegerIn(value, 0, 255);
}

function samePoint(a: Point, b: Point): boolean {
  return a.x === b.x && a.y === b.y;
}

/** Whether the tool paints through the brush with mirror symmetry and dithering. */
export function usesBrush(tool: Tool): boolean {
  return tool === "pencil" || tool === "eraser" || tool === "line" || tool === "rectangle" || tool === "ellipse";
}

/** The pixel of the bitmap under a client position (tile offset removed), clamped to the bitmap. */
export function mapClientToPixel(
  clientX: number,
  clientY: number,
  box: { left: number; top: number; width: number; height: number },
  bitmapWidth: number,
  bitmapHeight: number,
  offsetX: number,
  offsetY: number,
): Point {
  const fx = box.width > 0 ? ((clientX - box.left) / box.width) * bitmapWidth : 0;
  const fy = box.height > 0 ? ((clientY - box.top) / box.height) * bitmapHeight : 0;
  const x = Math.min(bitmapWidth - 1, Math.max(0, Math.floor(fx)));
  const y = Math.min(bitmapHeight - 1, Math.max(0, Math.floor(fy)));
  return { x: x - offsetX, y: y - offsetY };
}

export interface ControllerOptions {
  engine: EditorEngine;
  tools(): ToolState & { setSampledColor(pixel: Pixel, slot: "primary" | "secondary"): void; setTool(tool: Tool): void };
  renderer: CanvasRenderer;
  /** Reports a failure that escaped the checks; the gesture is already dropped. */
  onError?(error: unknown): void;
}

export class GestureController {
  private gesture: Gesture | null = null;
  private view: GestureView = IDLE_VIEW;
  private readonly listeners = new Set<() => void>();
  /** Set while the controller's own painting call runs, so its notification is not a full refresh. */
  private painting = false;
  disabled = false;
  /** Tile mode as the component shows it (never for read-only instances). */
  tiled = false;

  constructor(private readonly options: ControllerOptions) {}

  private get engine(): EditorEngine {
    return this.options.engine;
  }

  // ----- view state -----------------------------------------------------------

  getView = (): GestureView => this.view;

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  private setView(patch: Partial<GestureView>): void {
    const next = { ...this.view, ...patch };
    const keys = Object.keys(patch) as Array<keyof GestureView>;
    if (keys.every((key) => next[key] === this.view[key])) return;
    this.view = next;
    for (const listener of [...this.listeners]) listener();
  }

  get active(): boolean {
    return this.gesture !== null;
  }

  get gestureTool(): Tool | null {
    return this.gesture?.tool ?? null;
  }

  get altPicking(): boolean {
    return this.view.altPicking;
  }

  /** The tool a press would use: the eyedropper while Alt picking (not for select and move). */
  effectiveTool(alt = this.view.altPicking): Tool {
    const tool = this.options.tools().tool;
    return alt && tool !== "select" && tool !== "move" ? "eyedropper" : tool;
  }

  /** True when the press would be refused: disabled, or a tool that needs an editable layer on one that is not. */
  get blocked(): boolean {
    if (this.disabled) return true;
    const tool = this.effectiveTool();
    return !this.engine.editable && tool !== "select" && tool !== "eyedropper";
  }

  setAltPicking(on: boolean): void {
    if (on && (this.gesture || this.options.tools().tool === "move")) return;
    if (on === this.view.altPicking) return;
    this.setView({ altPicking: on });
    if (on) this.hideBrushPreview();
  }

  // ----- engine notifications -------------------------------------------------

  /** Call on every engine notification. */
  engineChanged(): void {
    const gesture = this.gesture;
    if (gesture && !this.stillCurrent(gesture)) {
      this.cancel();
      return;
    }
    if (this.painting) return;
    this.options.renderer.endStrokeView();
    if (!gesture) this.options.renderer.refresh(false);
  }

  /** Call when the engine has cached a composite made in the background: shown unless a gesture draws its own picture. */
  compositeCached(): void {
    if (!this.gesture) this.options.renderer.refresh(false);
  }

  private stillCurrent(gesture: Gesture): boolean {
    const engine = this.engine;
    const layer = engine.document.layers[engine.layerIndex];
    return engine.document.frames[engine.frameIndex]?.id === gesture.frameId && layer?.id === gesture.layerId;
  }

  // ----- pointer down ---------------------------------------------------------

  /**
   * A press at pixel p (tile offset removed; clamped into the document for
   * select and move). Answers whether the press was taken (the component
   * then captures the pointer).
   */
  pointerDown(p: Point, button: number, mods: Modifiers): boolean {
    if (this.disabled || this.gesture || (button !== 0 && button !== 2)) return false;
    const state = this.options.tools();
    const tool = state.tool;
    if (button === 2 && (tool === "select" || tool === "move")) return false;
    try {
      this.press(p, button, mods, state);
    } catch (error) {
      this.fail(error);
    }
    return true;
  }

  private press(p: Point, button: number, mods: Modifiers, state: ReturnType<ControllerOptions["tools"]>): void {
    const engine = this.engine;
    const { width, height } = engine.document;
    const q = wrapPoint(p.x, p.y, width, height);
    const tool = state.tool;
    const altPick = mods.alt && tool !== "select" && tool !== "move";
    const slot = button === 2 ? "secondary" : "primary";

    if (tool === "eyedropper" || altPick) {
      const pixel = sampleColor(engine, q.x, q.y, state.sampleSource);
      if ((pixel & 0xff) !== 0) {
        state.setSampledColor(pixel, slot);
        if (!altPick) state.setTool("pencil");
      }
      return;
    }
    if (tool === "select" && state.selectionTool === "wand") {
      const mode: SelectionMode = mods.alt ? "subtract" : mods.shift ? "add" : state.selectionMode;
      engine.selectWand(p.x, p.y, state.wandContiguous, state.wandTolerance, mode);
      return;
    }
    if (tool !== "select" && !engine.editable) return;
    engine.endStroke();
    if (tool === "move" && !state.moveWhole) {
      if (!engine.selection) engine.selectContent();
      if (!engine.selection || !inSelection(engine.selection, p.x, p.y)) return;
    }

    // Colours: refused (nothing happens) when the store holds a colour the brush cannot use.
    const hex = button === 2 ? state.secondaryColor : state.color;
    const alpha = button === 2 ? state.secondaryAlpha : state.colorAlpha;
    const otherHex = button === 2 ? state.color : state.secondaryColor;
    const otherAlpha = button === 2 ? state.colorAlpha : state.secondaryAlpha;
    const needsColor = tool !== "select" && tool !== "move" && tool !== "eraser";
    if (needsColor && (!isHexColor(hex) || !isAlpha(alpha) || !Number.isInteger(state.brushOpacity))) return;
    let paint: PaintColor = { color: 0, operation: "replace" };
    if (needsColor) paint = resolveBrushColor(hex, alpha, state.brushOpacity);
    const brush = this.brushOptions(state);
    let alternate: PaintColor | null = null;
    if (brush.dither === "twoColor") {
      if (tool === "eraser" || !isHexColor(otherHex) || !isAlpha(otherAlpha)) brush.dither = "off";
      else alternate = resolveBrushColor(otherHex, otherAlpha, state.brushOpacity);
    }

    if (tool === "fill") {
      if (state.exactReplace) {
        const value = ((Number.parseInt(hex.slice(1), 16) << 8) | alpha) >>> 0;
        engine.replaceExactAt(q.x, q.y, value, {
          frames: mods.shift ? "all" : state.canvasScope.frames,
          layers: mods.ctrl ? "editable" : state.canvasScope.layers,
        });
        return;
      }
      engine.fill(q.x, q.y, paint.color, state.fillMode, paint.operation, this.tiled);
      engine.endStroke();
      return;
    }

    const baseMove: CanvasMoveScope = { ...state.canvasScope, wrap: state.moveWrap };
    const pixelPerfect =
      state.pixelPerfect && tool === "pencil" && state.pencilMode === "paint" && brush.size === 1 && brush.dither === "off";
    const lasso = tool === "select" && state.selectionTool === "lasso";
    const gesture: Gesture = {
      tool,
      button,
      start: p,
      pointer: p,
      last: p,
      color: paint.color,
      operation: paint.operation,
      alternate,
      brush,
      filled: state.filledShape,
      pixelPerfect,
      pencilMode: state.pencilMode,
      strength: state.toneStrength,
      path: lasso ? [p] : [],
      selectionMode: lasso ? (mods.alt ? "subtract" : mods.shift ? "add" : state.selectionMode) : state.selectionMode,
      wholeMove: tool === "move" && state.moveWhole,
      baseMove,
      moveOptions: baseMove,
      frameId: engine.frame.id,
      layerId: engine.layer.id,
      lasso,
    };
    this.gesture = gesture;
    this.applyModifiers(gesture, mods);
    this.setView({
      tool,
      shape: isShapeTool(tool),
      moveScope: gesture.wholeMove ? gesture.moveOptions : null,
      lassoPath: lasso ? gesture.path : null,
      lassoVersion: this.view.lassoVersion + 1,
    });
    if (tool === "pencil" || tool === "eraser") {
      if (pixelPerfect) engine.beginPixelPerfectStroke(paint.color, brush, paint.operation);
      else engine.beginStroke();
      this.paintStep(gesture, p, p);
      this.drawBrushPreview(p);
    } else {
      this.drawPreview(gesture);
    }
  }

  private brushOptions(state: ToolState): BrushOptions {
    const size = Number.isInteger(state.brushSize) ? Math.min(MAX_BRUSH_SIZE, Math.max(1, state.brushSize)) : 1;
    return {
      size,
      tip: state.brushTip === "circle" ? "circle" : "square",
      mirrorX: state.mirrorX === true,
      mirrorY: state.mirrorY === true,
      dither: state.dither,
      wrap: this.tiled,
    };
  }

  private applyModifiers(gesture: Gesture, mods: Modifiers): void {
    const { width, height } = this.engine.document;
    const tool = gesture.tool;
    if (tool === "rectangle" || tool === "ellipse" || (tool === "select" && !gesture.lasso)) {
      const bounds: Rect =
        tool === "select"
          ? { x: 0, y: 0, width, height }
          : this.tiled
            ? { x: -width, y: -height, width: 3 * width, height: 3 * height }
            : { x: 0, y: 0, width, height };
      gesture.last = mods.shift ? snapDiagonal(gesture.start, gesture.pointer, bounds) : gesture.pointer;
    }
    if (tool === "line") gesture.brush = { ...gesture.brush, uniformLine: mods.shift };
    if (gesture.wholeMove) {
      gesture.moveOptions = {
        frames: mods.shift ? "all" : gesture.baseMove.frames,
        layers: mods.ctrl ? "editable" : gesture.baseMove.layers,
        wrap: mods.alt || gesture.baseMove.wrap,
      };
    }
  }

  // ----- painting ---------------------------------------------------------------

  private paintStep(gesture: Gesture, a: Point, b: Point): void {
    const engine = this.engine;
    this.painting = true;
    try {
      if (gesture.pixelPerfect) engine.appendPixelPerfect(b.x, b.y);
      else if (gesture.tool === "pencil" && gesture.pencilMode !== "paint") {
        engine.toneLine(a.x, a.y, b.x, b.y, gesture.pencilMode, gesture.strength, gesture.brush);
      } else engine.line(a.x, a.y, b.x, b.y, gesture.color, gesture.brush, gesture.operation, gesture.alternate);
    } finally {
      this.painting = false;
    }
    const rect = this.segmentRect(gesture, a, b);
    if (rect) this.options.renderer.strokeRegion(rect);
  }

  /**
   * The document pixels a painting step from a to b can change: the segment's
   * box grown by the brush (and, for the pixel-perfect path, the corner it may
   * take back), with its mirror images; the whole span of an axis where tile
   * mode wraps.
   */
  private segmentRect(gesture: Gesture, a: Point, b: Point): Rect | null {
    const { width, height } = this.engine.document;
    const margin = gesture.brush.size + 2;
    let x0 = Math.min(a.x, b.x) - margin;
    let x1 = Math.max(a.x, b.x) + margin;
    let y0 = Math.min(a.y, b.y) - margin;
    let y1 = Math.max(a.y, b.y) + margin;
    if (this.tiled && (x0 < 0 || x1 >= width)) [x0, x1] = [0, width - 1];
    if (this.tiled && (y0 < 0 || y1 >= height)) [y0, y1] = [0, height - 1];
    if (gesture.brush.mirrorX) [x0, x1] = [Math.min(x0, width - 1 - x1), Math.max(x1, width - 1 - x0)];
    if (gesture.brush.mirrorY) [y0, y1] = [Math.min(y0, height - 1 - y1), Math.max(y1, height - 1 - y0)];
    x0 = Math.max(0, x0);
    y0 = Math.max(0, y0);
    x1 = Math.min(width - 1, x1);
    y1 = Math.min(height - 1, y1);
    if (x0 > x1 || y0 > y1) return null;
    return { x: x0, y: y0, width: x1 - x0 + 1, height: y1 - y0 + 1 };
  }

  // ----- pointer move -----------------------------------------------------------

  pointerMove(p: Point | null, mods: Modifiers): void {
    if (this.disabled) return;
    const gesture = this.gesture;
    if (!gesture) {
      this.setAltPicking(mods.alt);
      this.hover(this.view.altPicking ? null : p);
      return;
    }
    if (!p) return;
    try {
      this.advance(gesture, p, mods);
    } catch (error) {
      this.fail(error);
    }
  }

  private advance(gesture: Gesture, p: Point, mods: Modifiers): void {
    if (!this.stillCurrent(gesture)) {
      this.cancel();
      return;
    }
    const previous = gesture.last;
    gesture.pointer = p;
    this.applyModifiers(gesture, mods);
    const tool = gesture.tool;
    const constrained = tool === "rectangle" || tool === "ellipse" || (tool === "select" && !gesture.lasso);
    const next = constrained ? gesture.last : gesture.pointer;
    if (samePoint(next, previous)) {
      if (isShapeTool(tool) || gesture.wholeMove) this.drawPreview(gesture);
      return;
    }
    if (tool === "pencil" || tool === "eraser") this.paintStep(gesture, previous, next);
    if (gesture.lasso) {
      const path = gesture.path;
      const n = path.length;
      let replaced = false;
      if (n >= 2) {
        const a = path[n - 2];
        const b = path[n - 1];
        const cross = (b.x - a.x) * (next.y - b.y) - (b.y - a.y) * (next.x - b.x);
        const dot = (b.x - a.x) * (next.x - b.x) + (b.y - a.y) * (next.y - b.y);
        if (cross === 0 && dot >= 0) {
          path[n - 1] = next;
          replaced = true;
        }
      }
      if (!replaced) {
        if (path.length >= MAX_LASSO_POINTS) {
          this.cancel();
          return;
        }
        path.push(next);
      }
    }
    gesture.last = next;
    this.drawPreview(gesture);
  }

  /** Shift, Control, Meta or Alt changed during a gesture. */
  modifiersChanged(mods: Modifiers): void {
    const gesture = this.gesture;
    if (!gesture) return;
    try {
      this.advance(gesture, gesture.pointer, mods);
    } catch (error) {
      this.fail(error);
    }
  }

  private drawPreview(gesture: Gesture): void {
    const engine = this.engine;
    const renderer = this.options.renderer;
    const dx = gesture.last.x - gesture.start.x;
    const dy = gesture.last.y - gesture.start.y;
    switch (gesture.tool) {
      case "select":
        if (gesture.lasso) this.setView({ lassoPath: gesture.path, lassoVersion: this.view.lassoVersion + 1 });
        else this.setView({ selectionPreview: rectFromPoints(gesture.start, gesture.last) });
        return;
      case "move":
        if (gesture.wholeMove) {
          renderer.showComposite(engine.previewCanvasMove(dx, dy, gesture.moveOptions));
          this.setView({ moveScope: gesture.moveOptions });
        } else {
          const moved = engine.previewMove(dx, dy);
          renderer.showComposite(moved.pixels);
          this.setView({ selectionPreview: moved.rect });
        }
        return;
      case "line":
      case "rectangle":
      case "ellipse":
        renderer.showComposite(
          engine.previewShape(gesture.tool, gesture.start, gesture.last, gesture.color, gesture.filled, gesture.brush, gesture.operation, gesture.alternate),
        );
        return;
      case "pencil":
      case "eraser":
        this.drawBrushPreview(gesture.last);
        return;
      default:
        return;
    }
  }

  // ----- brush preview ------------------------------------------------------------

  /** The pointer hovers at p without a gesture (null: it left the canvas). */
  hover(p: Point | null): void {
    if (this.gesture) return;
    const tool = this.options.tools().tool;
    if (p && !this.view.altPicking && (tool === "pencil" || tool === "eraser")) this.drawBrushPreview(p);
    else this.hideBrushPreview();
  }

  hideBrushPreview(): void {
    this.options.renderer.clearOverlay();
  }

  private drawBrushPreview(point: Point): void {
    const renderer = this.options.renderer;
    const engine = this.engine;
    renderer.clearOverlay();
    if (!engine.editable || this.disabled) return;
    const state = this.options.tools();
    const gesture = this.gesture;
    const tool = gesture?.tool ?? state.tool;
    if (tool !== "pencil" && tool !== "eraser") return;
    const { width, height } = engine.document;
    let brush = gesture?.brush ?? this.brushOptions(state);
    let primary: PaintColor = { color: gesture?.color ?? 0, operation: gesture?.operation ?? "replace" };
    let alternate = gesture?.alternate ?? null;
    if (!gesture && tool === "pencil") {
      if (!isHexColor(state.color) || !isAlpha(state.colorAlpha)) return;
      primary = resolveBrushColor(state.color, state.colorAlpha, state.brushOpacity);
      if (brush.dither === "twoColor" && isHexColor(state.secondaryColor) && isAlpha(state.secondaryAlpha)) {
        alternate = resolveBrushColor(state.secondaryColor, state.secondaryAlpha, state.brushOpacity);
      } else if (brush.dither === "twoColor") brush = { ...brush, dither: "off" };
    }
    const pencilMode = gesture?.pencilMode ?? state.pencilMode;
    const q = this.tiled ? wrapPoint(point.x, point.y, width, height) : point;
    if (!this.tiled && (q.x < -MAX_BRUSH_SIZE || q.y < -MAX_BRUSH_SIZE || q.x >= width + MAX_BRUSH_SIZE || q.y >= height + MAX_BRUSH_SIZE)) return;
    const indices = rasterizeStroke([q], width, height, brush, engine.selection);
    const eraserLike = tool === "eraser";
    const color = (index: number): string => {
      if (eraserLike || (tool === "pencil" && pencilMode === "lighten")) return "#ffffff";
      if (tool === "pencil" && pencilMode === "darken") return "#000000";
      const paint = pickTwoColor(index, width, height, brush, primary, alternate);
      if (paint.operation === "erase") return "#ffffff";
      return "#" + (paint.color >>> 8).toString(16).padStart(6, "0");
    };
    renderer.drawBrushPreview(indices, color, eraserLike ? 0.3 : 0.45);
  }

  // ----- ending -----------------------------------------------------------------

  /** Release of `button` at p: commits the gesture started with that button. */
  pointerUp(p: Point | null, button: number, mods: Modifiers): void {
    const gesture = this.gesture;
    if (!gesture || button !== gesture.button) return;
    try {
      if (p && (isShapeTool(gesture.tool) || gesture.wholeMove)) this.advance(gesture, p, mods);
      if (this.gesture === gesture) this.finish(true);
    } catch (error) {
      this.fail(error);
    }
  }

  /** Escape, capture loss, leaving the window, option changes: drops the gesture. */
  cancel(): void {
    if (!this.gesture) return;
    try {
      this.finish(false);
    } catch (error) {
      this.fail(error);
    }
  }

  private finish(commit: boolean): void {
    const gesture = this.gesture!;
    const engine = this.engine;
    const renderer = this.options.renderer;
    this.gesture = null;
    this.setView({ tool: null, shape: false, selectionPreview: null, lassoPath: null, moveScope: null });
    renderer.clearOverlay();
    renderer.endStrokeView();
    if (!this.stillCurrent(gesture)) {
      // Whatever the engine committed when the frame or layer changed stays; nothing more is written.
      renderer.refresh(true);
      return;
    }
    const dx = gesture.last.x - gesture.start.x;
    const dy = gesture.last.y - gesture.start.y;
    const painter = gesture.tool === "pencil" || gesture.tool === "eraser";
    if (commit) {
      switch (gesture.tool) {
        case "select":
          if (gesture.lasso) engine.selectLasso(gesture.path, gesture.selectionMode);
          else engine.setSelection(rectFromPoints(gesture.start, gesture.last), gesture.selectionMode);
          break;
        case "move":
          if (gesture.wholeMove) engine.moveCanvas(dx, dy, gesture.moveOptions);
          else engine.moveSelection(dx, dy);
          break;
        case "line":
        case "rectangle":
        case "ellipse":
          engine.shape(gesture.tool, gesture.start, gesture.last, gesture.color, gesture.filled, gesture.brush, gesture.operation, gesture.alternate);
          break;
        default:
          if (painter) engine.endStroke();
      }
    } else if (painter) {
      engine.cancelStroke();
    }
    renderer.refresh(true);
  }

  private fail(error: unknown): void {
    const gesture = this.gesture;
    this.gesture = null;
    this.painting = false;
    if (gesture && (gesture.tool === "pencil" || gesture.tool === "eraser")) {
      try {
        this.engine.cancelStroke();
      } catch {
        // Nothing more can be put back.
      }
    }
    this.setView({ tool: null, shape: false, selectionPreview: null, lassoPath: null, moveScope: null });
    this.options.renderer.clearOverlay();
    this.options.renderer.endStrokeView();
    this.options.renderer.refresh(true);
    if (this.options.onError) this.options.onError(error);
    else console.error(error);
  }
}
