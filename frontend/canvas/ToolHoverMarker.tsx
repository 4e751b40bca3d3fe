/**
 * The hovered pixel of the eyedropper and the fill tool, and the eyedropper's
 * colour badge beside the pointer. It follows the pointer and the engine at
 * most once per animation frame and re-renders only when what it shows
 * changed; whenever a precondition fails it simply hides.
 */
import { useEffect, useRef, useState } from "react";
import { createPortal } from "react-dom";
import { useTranslation } from "react-i18next";
import type { EditorEngine } from "../model/engine";
import { inSelection } from "../model/selection-region";
import { wrapPoint } from "../model/algorithms/geometry";
import { badgePosition, rgbaHex, sampleColor } from "./overlays";
import { useToolStore, type Tool } from "./tool-store";

export interface ToolHoverMarkerProps {
  canvas: HTMLCanvasElement | null;
  engine: EditorEngine;
  tool: Tool;
  altPicking: boolean;
  disabled: boolean;
}

interface Marker {
  kind: "eyedropper" | "fill";
  hx: number;
  hy: number;
  left: number;
  top: number;
  pixel: number;
}

function sameMarker(a: Marker | null, b: Marker | null): boolean {
  if (a === null || b === null) return a === b;
  return a.kind === b.kind && a.hx === b.hx && a.hy === b.hy && a.left === b.left && a.top === b.top && a.pixel === b.pixel;
}

export function ToolHoverMarker({ canvas, engine, tool, altPicking, disabled }: ToolHoverMarkerProps) {
  const { t } = useTranslation();
  const [marker, setMarker] = useState<Marker | null>(null);
  const props = useRef({ tool, altPicking, disabled });
  props.current = { tool, altPicking, disabled };
  const tracked = useRef({ pointer: null as { x: number; y: number } | null, buttonDown: false, alt: false, space: false });
  const frame = useRef(0);
  const update = useRef<() => void>(() => undefined);

  update.current = () => {
    frame.current = 0;
    const state = tracked.current;
    const { tool: currentTool, altPicking: picking, disabled: off } = props.current;
    const store = useToolStore.getState();
    const hide = () => setMarker((old) => (old === null ? old : null));
    if (!canvas || !state.pointer || off || state.buttonDown || state.space) return hide();
    const alt = state.alt || picking;
    const kind: Marker["kind"] | null =
      currentTool === "eyedropper" || (alt && currentTool !== "select" && currentTool !== "move")
        ? "eyedropper"
        : currentTool === "fill" && engine.editable
          ? "fill"
          : null;
    if (!kind) return hide();
    if (document.querySelector("dialog[open]")) return hide();
    const viewport = canvas.closest(".canvas-viewport");
    if (viewport && (viewport.classList.contains("pan-ready") || viewport.classList.contains("is-panning"))) return hide();
    const under = typeof document.elementFromPoint === "function" ? document.elementFromPoint(state.pointer.x, state.pointer.y) : canvas;
    if (under !== canvas) return hide();
    const box = canvas.getBoundingClientRect();
    const { width, height } = engine.document;
    const tiles = store.tiled ? 3 : 1;
    if (box.width <= 0 || box.height <= 0) return hide();
    const hx = Math.floor(((state.pointer.x - box.left) / box.width) * width * tiles);
    const hy = Math.floor(((state.pointer.y - box.top) / box.height) * height * tiles);
    if (hx < 0 || hy < 0 || hx > width * tiles - 1 || hy > height * tiles - 1) return hide();
    const q = wrapPoint(hx, hy, width, height);
    if (kind === "fill" && !store.exactReplace && engine.selection && !inSelection(engine.selection, q.x, q.y)) return hide();
    const pixel = kind === "eyedropper" ? sampleColor(engine, q.x, q.y, store.sampleSource) : 0;
    const area = (viewport ?? canvas).getBoundingClientRect();
    const { left, top } = badgePosition(state.pointer.x, state.pointer.y, area, window.innerWidth, window.innerHeight);
    const next: Marker = { kind, hx, hy, left, top, pixel };
    setMarker((old) => (sameMarker(old, next) ? old : next));
  };

  useEffect(() => {
    const schedule = () => {
      if (frame.current === 0) frame.current = requestAnimationFrame(() => update.current());
    };
    const state = tracked.current;
    const onMove = (event: PointerEvent) => {
      state.pointer = { x: event.clientX, y: event.clientY };
      schedule();
    };
    const onLeave = () => {
      state.pointer = null;
      schedule();
    };
    const onDown = () => {
      state.buttonDown = true;
      schedule();
    };
    const onUp = (event: PointerEvent) => {
      state.buttonDown = event.buttons !== 0;
      schedule();
    };
    const reset = () => {
      state.pointer = null;
      state.buttonDown = false;
      state.alt = false;
      state.space = false;
      schedule();
    };
    const onKey = (event: KeyboardEvent) => {
      const down = event.type === "keydown";
      if (event.key === "Alt") state.alt = down;
      if (event.code === "Space") state.space = down;
      schedule();
    };
    canvas?.addEventListener("pointermove", onMove);
    canvas?.addEventListener("pointerenter", onMove);
    canvas?.addEventListener("pointerleave", onLeave);
    window.addEventListener("pointerdown", onDown, true);
    window.addEventListener("pointerup", onUp, true);
    window.addEventListener("pointercancel", reset, true);
    window.addEventListener("blur", reset);
    window.addEventListener("keydown", onKey, true);
    window.addEventListener("keyup", onKey, true);
    const unsubscribe = engine.subscribe(schedule);
    const unsubscribeStore = useToolStore.subscribe(schedule);
    return () => {
      canvas?.removeEventListener("pointermove", onMove);
      canvas?.removeEventListener("pointerenter", onMove);
      canvas?.removeEventListener("pointerleave", onLeave);
      window.removeEventListener("pointerdown", onDown, true);
      window.removeEventListener("pointerup", onUp, true);
      window.removeEventListener("pointercancel", reset, true);
      window.removeEventListener("blur", reset);
      window.removeEventListener("keydown", onKey, true);
      window.removeEventListener("keyup", onKey, true);
      unsubscribe();
      unsubscribeStore();
      if (frame.current !== 0) cancelAnimationFrame(frame.current);
      frame.current = 0;
    };
  }, [canvas, engine]);

  useEffect(() => {
    if (frame.current === 0) frame.current = requestAnimationFrame(() => update.current());
  }, [tool, altPicking, disabled]);

  if (!marker) return null;
  const { width, height } = engine.document;
  const tiles = useToolStore.getState().tiled ? 3 : 1;
  const fillColor = useToolStore.getState().color;
  const transparent = (marker.pixel & 0xff) === 0;
  const hex8 = rgbaHex(marker.pixel);
  return (
    <>
      <svg
        className="tool-pixel-hover"
        data-kind={marker.kind}
        viewBox={`0 0 ${width * tiles} ${height * tiles}`}
        preserveAspectRatio="none"
        aria-hidden="true"
      >
        <rect
          x={marker.hx}
          y={marker.hy}
          width={1}
          height={1}
          stroke="#101820"
          strokeWidth={3}
          vectorEffect="non-scaling-stroke"
          fill={marker.kind === "fill" ? fillColor : "none"}
          fillOpacity={marker.kind === "fill" ? 0.35 : undefined}
        />
        <rect x={marker.hx} y={marker.hy} width={1} height={1} stroke="#ffffff" strokeWidth={1} vectorEffect="non-scaling-stroke" fill="none" />
      </svg>
      {marker.kind === "eyedropper" &&
        createPortal(
          <div
            className="tool-color-badge"
            data-kind={marker.kind}
            data-sampled-rgba={hex8}
            data-transparent={transparent ? "true" : "false"}
            role="img"
            aria-label={
              transparent ? t("hoverTransparentColor") : t("hoverSampleColor", { color: "#" + hex8.slice(0, 6).toUpperCase() })
            }
            style={{ left: marker.left, top: marker.top, ["--hover-sample-color" as string]: "#" + hex8 }}
          >
            <span className="tool-color-inner" />
          </div>,
          document.body,
        )}
    </>
  );
}
