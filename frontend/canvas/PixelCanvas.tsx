/**
 * The pixel canvas: shows a frame of the document and, in its editable form,
 * turns pointer gestures into engine operations (the gesture logic lives in
 * `GestureController`; this component maps the DOM onto it). Read-only
 * instances show the animation preview and the timeline's thumbnails.
 */
import { useEffect, useLayoutEffect, useMemo, useRef, useState, useSyncExternalStore, type CSSProperties } from "react";
import { createPortal } from "react-dom";
import { useTranslation } from "react-i18next";
import type { EditorEngine } from "../model/engine";
import type { Rect } from "../model/algorithms/geometry";
import { deferPaint } from "./deferred-paints";
import { GestureController, mapClientToPixel, usesBrush, type CanvasRenderer, type Modifiers } from "./gesture-controller";
import { DEFAULT_ONION, TOOL_CURSORS, drawOverUnderlay, onionFrames, type OnionLayer, type OnionSettings } from "./overlays";
import { SelectionOutline } from "./SelectionOutline";
import { StrokeCompositor, SurfacePainter, UnderlayCache } from "./surface";
import { ToolHoverMarker } from "./ToolHoverMarker";
import { useShallow } from "zustand/react/shallow";
import { useToolStore, type ToolState, type ToolStore } from "./tool-store";
import "../styles/canvas.css";

export interface PixelCanvasProps {
  engine: EditorEngine;
  preview?: boolean;
  frameId?: string;
  disabled?: boolean;
  thumbnail?: boolean;
  thumbnailSize?: number;
  onionSettings?: OnionSettings;
}

const PREVIEW_SIZE = 150;
const MIN_GRID_ZOOM = 6;

function modifiersOf(event: { shiftKey: boolean; ctrlKey: boolean; metaKey: boolean; altKey: boolean }): Modifiers {
  return { shift: event.shiftKey, ctrl: event.ctrlKey || event.metaKey, alt: event.altKey };
}

const MODIFIER_KEYS = new Set(["Shift", "Control", "Meta", "Alt"]);

/** Store keys whose change drops a running gesture. */
const GESTURE_OPTION_KEYS: Array<Exclude<keyof ToolState, "panX" | "panY" | "fitRequest">> = [
  "brushOpacity", "pixelPerfect", "tool", "brushSize", "brushTip", "mirrorX", "mirrorY", "dither", "fillMode",
  "pencilMode", "toneStrength", "selectionTool", "selectionMode", "wandContiguous", "wandTolerance", "exactReplace",
  "moveWhole", "canvasScope", "moveWrap", "tiled",
];

/** What the component's elements depend on besides the tool store; pixel changes leave it alone. */
function overlayKey(engine: EditorEngine): string {
  const { document: doc, selection } = engine;
  const layer = engine.layer;
  const frame = engine.frame;
  return [
    doc.width, doc.height, frame?.id, layer?.id, layer?.visible, layer?.locked, engine.documentEpoch,
    selectionKey(selection),
  ].join("|");
}

const selectionIds = new WeakMap<object, number>();
let nextSelectionId = 1;
function selectionKey(selection: object | null): number {
  if (!selection) return 0;
  let id = selectionIds.get(selection);
  if (id === undefined) {
    id = nextSelectionId++;
    selectionIds.set(selection, id);
  }
  return id;
}

function withoutPan(state: ToolStore): Omit<ToolStore, "panX" | "panY" | "fitRequest"> {
  const { panX: _x, panY: _y, fitRequest: _f, ...rest } = state;
  return rest;
}

function dialogOpen(): boolean {
  return typeof document !== "undefined" && document.querySelector("dialog[open]") !== null;
}

export function PixelCanvas({
  engine,
  preview = false,
  frameId,
  disabled = false,
  thumbnail = false,
  thumbnailSize = 52,
  onionSettings = DEFAULT_ONION,
}: PixelCanvasProps) {
  const { t } = useTranslation();
  // Re-render only when what the overlays show changes; pixels are drawn outside React.
  useSyncExternalStore(engine.subscribe, () => overlayKey(engine));
  // Read-only instances follow nothing of the tool store (many thumbnails re-render otherwise).
  // The pan moves the viewport, not the canvas: pan changes must not re-render it.
  const tools = useToolStore(useShallow((state) => (preview ? null : withoutPan(state))));
  const document_ = engine.document;
  const { width, height } = document_;
  const tiled = !preview && tools !== null && tools.tiled;
  const tiles = tiled ? 3 : 1;
  const ox = tiled ? width : 0;
  const oy = tiled ? height : 0;
  const scale = preview
    ? Math.min(4, (thumbnail ? thumbnailSize : PREVIEW_SIZE) / Math.max(width, height))
    : (tools?.zoom ?? 1);
  const onion = !preview && tools !== null && tools.onion;

  const rootRef = useRef<HTMLDivElement>(null);
  const canvasRef = useRef<HTMLCanvasElement>(null);
  const overlayRef = useRef<HTMLCanvasElement>(null);
  const [canvasElement, setCanvasElement] = useState<HTMLCanvasElement | null>(null);
  const [viewportElement, setViewportElement] = useState<Element | null>(null);

  // What the renderer needs, read at call time.
  const live = useRef({ engine, frameId, preview, onion, onionSettings, tiles });
  live.current = { engine, frameId, preview, onion, onionSettings, tiles };

  const renderer = useMemo(() => {
    let painter: SurfacePainter | null = null;
    const underlays = new UnderlayCache();
    let compositor: StrokeCompositor | null = null;
    let lastComposite: Uint32Array | null = null;
    let lastLayers: OnionLayer[] = [];
    let lastTiles = 0;
    let display = new Uint32Array(0);
    // The document this canvas last showed, and the cancel of its first paint of another one while that waits.
    let shownEpoch = live.current.engine.documentEpoch;
    let cancelWaitingPaint: (() => void) | null = null;

    const surface = (): SurfacePainter | null => {
      if (!painter && canvasRef.current) painter = new SurfacePainter(canvasRef.current, overlayRef.current);
      return painter;
    };
    const shownIndex = (): number => {
      const { engine: e, frameId: id } = live.current;
      return id === undefined ? e.frameIndex : e.findFrameIndex(id);
    };
    const onionLayers = (): OnionLayer[] => {
      const { engine: e, preview: p, onion: on, onionSettings: settings } = live.current;
      const index = shownIndex();
      if (p || !on || index < 0) return [];
      try {
        // A neighbour blended in the background joins the onion skin once it is cached.
        return onionFrames(index, e.document.frames.length, settings).flatMap((entry) => {
          const pixels = e.compositeAtHand(e.document.frames[entry.index].id);
          return pixels === null ? [] : [{ ...entry, pixels }];
        });
      } catch {
        return [];
      }
    };
    const underlayFor = (layers: OnionLayer[], length: number): Uint32Array | null => {
      try {
        return underlays.get(length, layers, live.current.onionSettings.style);
      } catch {
        return null;
      }
    };
    /** The pixels with the onion underlay applied (a reused buffer), or the pixels themselves. */
    const withOnion = (pixels: Uint32Array, layers: OnionLayer[]): Uint32Array => {
      const underlay = underlayFor(layers, pixels.length);
      if (!underlay) return pixels;
      if (display.length !== pixels.length) display = new Uint32Array(pixels.length);
      drawOverUnderlay(display, underlay, pixels, 0, pixels.length);
      return display;
    };
    const draw = (pixels: Uint32Array, rect: Rect | null = null, unchanging = false) => {
      const { engine: e, tiles: n } = live.current;
      surface()?.draw(pixels, e.document.width, e.document.height, n, rect, unchanging);
    };
    const repaint = () => {
      cancelWaitingPaint = null;
      api.refresh(true);
    };
    const refreshNow = () => api.refresh(false);
    let cancelSoon: (() => void) | null = null;
    const api: CanvasRenderer & { clearSurface(): void; refreshSoon(): void; dispose(): void } = {
      refresh(force) {
        const { engine: e, frameId: id, tiles: n } = live.current;
        // Another document's picture is asked for in a later task: making its
        // composite, or sending its layers to the workers that blend it, in the
        // task that shows the document stopped the page for longer than a frame.
        if (e.documentEpoch !== shownEpoch) {
          shownEpoch = e.documentEpoch;
          cancelWaitingPaint = deferPaint(repaint);
        }
        // Until then every refresh is that paint's.
        if (cancelWaitingPaint) return;
        if (id !== undefined && e.findFrameIndex(id) < 0) {
          api.clearSurface();
          lastComposite = null;
          return;
        }
        // A large composite is blended in the background: the picture stays until it is cached.
        const composite = e.compositeAtHand(id);
        if (composite === null) return;
        const layers = onionLayers();
        const same =
          composite === lastComposite && n === lastTiles && layers.length === lastLayers.length &&
          layers.every((layer, i) => layer.pixels === lastLayers[i].pixels && layer.kind === lastLayers[i].kind && layer.opacity === lastLayers[i].opacity);
        if (same && !force) return;
        lastComposite = composite;
        lastLayers = layers;
        lastTiles = n;
        const shown = withOnion(composite, layers);
        // The engine's composites never change; the onion buffer is reused for every picture.
        draw(shown, null, shown === composite);
      },
      showComposite(pixels) {
        draw(withOnion(pixels, onionLayers()));
        lastComposite = null;
      },
      strokeRegion(rect) {
        const { engine: e } = live.current;
        const layers = onionLayers();
        const underlay = underlayFor(layers, e.document.width * e.document.height);
        if (compositor && compositor.matches(e.document, e.frameIndex, e.layerIndex, underlay)) {
          compositor.update(rect);
          draw(compositor.display, rect);
        } else {
          compositor = new StrokeCompositor(e.document, e.frameIndex, e.layerIndex, underlay);
          draw(compositor.display);
        }
        lastComposite = null;
      },
      endStrokeView() {
        compositor = null;
      },
      clearOverlay() {
        surface()?.clearOverlay();
      },
      drawBrushPreview(indices, color, opacity) {
        const { engine: e, tiles: n } = live.current;
        surface()?.fillOverlay(indices, color, opacity, e.document.width, n);
      },
      /** `refresh(false)` in a later slice of paints, as a thumbnail's pictures follow. */
      refreshSoon() {
        cancelSoon = deferPaint(refreshNow);
      },
      dispose() {
        cancelWaitingPaint?.();
        cancelWaitingPaint = null;
        cancelSoon?.();
        cancelSoon = null;
      },
      clearSurface() {
        const canvas = canvasRef.current;
        try {
          canvas?.getContext("2d")?.clearRect(0, 0, canvas.width, canvas.height);
        } catch {
          // No drawing context (tests): nothing to clear.
        }
      },
    };
    return api;
  }, []);

  const controller = useMemo(
    () =>
      new GestureController({
        engine,
        tools: () => useToolStore.getState(),
        renderer,
      }),
    [engine, renderer],
  );
  const view = useSyncExternalStore(controller.subscribe, controller.getView);
  // Handed over after the commit, before any event of the new render reaches the controller.
  useLayoutEffect(() => {
    controller.disabled = disabled;
    controller.tiled = tiled;
  }, [controller, disabled, tiled]);

  useLayoutEffect(() => {
    setCanvasElement(canvasRef.current);
    setViewportElement(rootRef.current?.closest(".canvas-viewport") ?? null);
  }, []);

  // Redraw on every engine notification and whenever what is shown changes.
  useEffect(() => {
    // Read-only copies wait for an open stroke to end: compositing the frame
    // again on every pointer move of a stroke would cost the drawing canvas
    // its frame rate; the stroke's end notifies and they catch up at once.
    if (thumbnail) return engine.subscribe(() => !engine.hasPendingStroke && renderer.refreshSoon());
    if (preview) return engine.subscribe(() => !engine.hasPendingStroke && renderer.refresh(false));
    return engine.subscribe(() => controller.engineChanged());
  }, [engine, preview, thumbnail, controller, renderer]);
  useEffect(() => () => renderer.dispose(), [renderer]);
  useEffect(
    () =>
      engine.subscribeComposites(() => {
        if (!preview) controller.compositeCached();
        else if (!engine.hasPendingStroke) (thumbnail ? renderer.refreshSoon() : renderer.refresh(false));
      }),
    [engine, preview, thumbnail, controller, renderer],
  );
  useLayoutEffect(() => {
    renderer.endStrokeView();
    const paint = () => renderer.refresh(true);
    // Many cards mount at once when a document opens: their pictures follow in slices.
    if (thumbnail) return deferPaint(paint);
    paint();
  }, [renderer, engine, frameId, preview, thumbnail, onion, onionSettings, tiles, width, height]);

  // A change of tool options, of the layer's editability or of the current cel drops a gesture.
  const optionKey = tools ? GESTURE_OPTION_KEYS.map((key) => JSON.stringify(tools[key])).join("|") : "";
  const editable = engine.editable;
  const celKey = `${engine.frame.id}/${engine.layer.id}`;
  useEffect(() => {
    if (preview) return;
    controller.cancel();
    controller.hideBrushPreview();
  }, [preview, controller, optionKey, disabled, editable, celKey]);

  // Keyboard: modifiers steer the gesture, Escape cancels it, every other key waits until it ends.
  useEffect(() => {
    if (preview) return;
    const onKeyDown = (event: KeyboardEvent) => {
      if (controller.active) {
        if (event.key === "Escape") {
          controller.cancel();
        } else if (MODIFIER_KEYS.has(event.key)) {
          controller.modifiersChanged(modifiersOf(event));
          if (event.key === "Alt") event.preventDefault();
          return;
        }
        event.preventDefault();
        event.stopImmediatePropagation();
        return;
      }
      if (event.code === "Space") controller.hideBrushPreview();
      if (event.key === "Alt" && !dialogOpen() && useToolStore.getState().tool !== "move") {
        event.preventDefault();
        controller.setAltPicking(true);
      }
    };
    const onKeyUp = (event: KeyboardEvent) => {
      if (controller.active && MODIFIER_KEYS.has(event.key)) controller.modifiersChanged(modifiersOf(event));
      if (event.key === "Alt") controller.setAltPicking(false);
    };
    const onBlur = () => {
      controller.setAltPicking(false);
      controller.hideBrushPreview();
      controller.cancel();
    };
    window.addEventListener("keydown", onKeyDown, true);
    window.addEventListener("keyup", onKeyUp, true);
    window.addEventListener("blur", onBlur);
    return () => {
      window.removeEventListener("keydown", onKeyDown, true);
      window.removeEventListener("keyup", onKeyUp, true);
      window.removeEventListener("blur", onBlur);
    };
  }, [preview, controller]);

  // Pointer handling on the drawing surface.
  const pixelAt = (event: { clientX: number; clientY: number }, clampToDocument: boolean) => {
    const canvas = canvasRef.current!;
    const box = canvas.getBoundingClientRect();
    const p = mapClientToPixel(event.clientX, event.clientY, box, width * tiles, height * tiles, ox, oy);
    if (!clampToDocument) return p;
    return { x: Math.min(width - 1, Math.max(0, p.x)), y: Math.min(height - 1, Math.max(0, p.y)) };
  };
  const clampsFor = (tool: string) => tool === "select" || tool === "move";

  const onPointerDown = (event: React.PointerEvent<HTMLCanvasElement>) => {
    if (preview || disabled || controller.active) return;
    const tool = useToolStore.getState().tool;
    if (tiled && clampsFor(tool)) {
      const box = event.currentTarget.getBoundingClientRect();
      const fx = (event.clientX - box.left) / box.width;
      const fy = (event.clientY - box.top) / box.height;
      if (fx < 1 / 3 || fx >= 2 / 3 || fy < 1 / 3 || fy >= 2 / 3) return;
    }
    const p = pixelAt(event, clampsFor(tool));
    const canvas = event.currentTarget;
    const taken = controller.pointerDown(p, event.button, modifiersOf(event));
    if (!taken) return;
    canvas.focus({ preventScroll: true });
    event.preventDefault();
    try {
      if (controller.active) canvas.setPointerCapture(event.pointerId);
    } catch {
      // A pointer that is already gone cannot be captured; its release still ends the gesture.
    }
  };
  const onPointerMove = (event: React.PointerEvent<HTMLCanvasElement>) => {
    if (preview || disabled) return;
    const tool = controller.gestureTool ?? useToolStore.getState().tool;
    controller.pointerMove(pixelAt(event, clampsFor(tool)), modifiersOf(event));
  };
  const onPointerUp = (event: React.PointerEvent<HTMLCanvasElement>) => {
    if (preview || !controller.active) return;
    const tool = controller.gestureTool ?? "pencil";
    controller.pointerUp(pixelAt(event, clampsFor(tool)), event.button, modifiersOf(event));
  };
  const onCancel = () => {
    if (!preview) controller.cancel();
  };
  const onPointerLeave = () => {
    if (!preview && !controller.active) controller.hover(null);
  };

  if (preview || !tools) {
    return (
      <div
        ref={rootRef}
        className="pixel-surface is-preview"
        data-cursor="default"
        style={{ width: width * scale, height: height * scale }}
      >
        <canvas ref={canvasRef} className="pixel-canvas" aria-label={t("preview")} />
      </div>
    );
  }

  const effective = controller.effectiveTool(view.altPicking);
  const blocked = disabled || (!editable && effective !== "select" && effective !== "eyedropper");
  const cursorKind = blocked ? "blocked" : view.shape ? "crosshair" : effective;
  const cursor = blocked ? "not-allowed" : view.shape ? "crosshair" : TOOL_CURSORS[effective];
  const hint = blocked
    ? t(disabled ? "canvasUnavailableHint" : engine.layer.locked ? "lockedHint" : "hiddenHint")
    : undefined;
  const selectionShown = view.selectionPreview ?? engine.selection;
  const brushTool = usesBrush(tools.tool);
  const moveScope = view.moveScope ?? { ...tools.canvasScope, wrap: tools.moveWrap };
  const wholeMove = tools.tool === "move" && tools.moveWhole;
  const exactFill = tools.tool === "fill" && tools.exactReplace;
  let scopeText = "";
  if (tiled || wholeMove || exactFill) {
    const parts: string[] = [];
    if (tiled) parts.push(t("tileEditingHint"));
    if (wholeMove || exactFill) {
      parts.push(t(wholeMove ? "moveWhole" : "exactReplace"));
      parts.push(t(`canvasFrames_${moveScope.frames}`));
      parts.push(t(moveScope.layers === "editable" ? "canvasLayerScope" : "currentLayer"));
      if (wholeMove) parts.push(t(moveScope.wrap ? "moveWrap" : "moveClip"));
    }
    scopeText = parts.join(" · ");
  }
  const scopeStatus = scopeText && (
    <p className="canvas-operation-scope" role="status">
      {scopeText}
    </p>
  );

  const bitmapWidth = width * tiles;
  const bitmapHeight = height * tiles;
  const rootStyle = {
    width: bitmapWidth * scale,
    height: bitmapHeight * scale,
    "--canvas-cursor": cursor,
  } as CSSProperties;

  return (
    <div
      ref={rootRef}
      className={`pixel-surface tool-${tools.tool}`}
      data-cursor={cursorKind}
      data-tiled={tiled ? "true" : undefined}
      style={rootStyle}
      title={hint}
    >
      <canvas
        ref={canvasRef}
        className="pixel-canvas"
        tabIndex={0}
        aria-label={t("canvasLabel")}
        onPointerDown={onPointerDown}
        onPointerMove={onPointerMove}
        onPointerUp={onPointerUp}
        onPointerCancel={onCancel}
        onLostPointerCapture={onCancel}
        onPointerLeave={onPointerLeave}
        onContextMenu={(event) => event.preventDefault()}
      />
      <canvas ref={overlayRef} className="gesture-overlay" aria-hidden="true" />
      {tools.grid && tools.zoom >= MIN_GRID_ZOOM && (
        <div className="pixel-grid" aria-hidden="true" style={{ "--grid-cell": `${tools.zoom}px` } as CSSProperties} />
      )}
      <ToolHoverMarker canvas={canvasElement} engine={engine} tool={tools.tool} altPicking={view.altPicking} disabled={disabled} />
      {brushTool && tools.mirrorX && (
        <div className="symmetry-guide symmetry-x" aria-hidden="true" style={{ left: (ox + width / 2) * scale, top: oy * scale, height: height * scale }} />
      )}
      {brushTool && tools.mirrorY && (
        <div className="symmetry-guide symmetry-y" aria-hidden="true" style={{ top: (oy + height / 2) * scale, left: ox * scale, width: width * scale }} />
      )}
      {scopeStatus && (viewportElement ? createPortal(scopeStatus, viewportElement) : scopeStatus)}
      {tiled && tools.tileGuides && (
        <div
          className="tile-original-outline"
          aria-hidden="true"
          style={{ left: ox * scale, top: oy * scale, width: width * scale, height: height * scale }}
        />
      )}
      {view.lassoPath && (
        <svg className="lasso-preview" viewBox={`0 0 ${bitmapWidth} ${bitmapHeight}`} preserveAspectRatio="none" aria-hidden="true">
          <polygon
            points={view.lassoPath.map((p) => `${p.x + 0.5 + ox},${p.y + 0.5 + oy}`).join(" ")}
            fill="#70d9d51a"
            fillRule="evenodd"
            stroke="#d9fff7"
            strokeWidth={1}
            strokeDasharray="4 3"
            vectorEffect="non-scaling-stroke"
          />
        </svg>
      )}
      {selectionShown && <SelectionOutline rect={selectionShown} scale={scale} offsetX={ox} offsetY={oy} />}
    </div>
  );
}
