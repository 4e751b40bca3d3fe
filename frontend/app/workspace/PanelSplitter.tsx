/**
 * The bar between the canvas and a side panel. Dragging only previews a size;
 * the size is committed when the drag ends, so a cancelled drag (Escape, lost
 * capture, lost window focus) leaves the stored layout untouched.
 */
import { useEffect, useLayoutEffect, useRef, useState, type KeyboardEvent, type PointerEvent } from "react";
import { useTranslation } from "react-i18next";

export type SplitterAxis = "inspector" | "timeline";

export interface PanelSplitterProps {
  axis: SplitterAxis;
  value: number;
  min: number;
  max: number;
  disabled: boolean;
  onPreview(size: number | null): void;
  onCommit(size: number): void;
  onReset(): void;
}

/** Arrow steps in pixels: coarse by default, fine with Shift. */
const KEY_STEP = 10;
const FINE_KEY_STEP = 1;

interface Drag {
  pointerId: number;
  startCoordinate: number;
  startValue: number;
  next: number;
}

const clamp = (value: number, min: number, max: number) => Math.max(min, Math.min(max, Math.round(value)));

/** The size a pointer at `coordinate` asks for: dragging towards the canvas grows the panel. */
export function splitterDragSize(startValue: number, startCoordinate: number, coordinate: number, min: number, max: number): number {
  return clamp(startValue + startCoordinate - coordinate, min, max);
}

/** The size a key asks for, or null when the key is not the splitter's. */
export function splitterKeySize(axis: SplitterAxis, key: string, shift: boolean, value: number, min: number, max: number): number | null {
  const step = shift ? FINE_KEY_STEP : KEY_STEP;
  const grow = axis === "inspector" ? "ArrowLeft" : "ArrowUp";
  const shrink = axis === "inspector" ? "ArrowRight" : "ArrowDown";
  if (key === grow) return clamp(value + step, min, max);
  if (key === shrink) return clamp(value - step, min, max);
  if (key === "Home") return min;
  if (key === "End") return max;
  return null;
}

export function PanelSplitter({ axis, value, min, max, disabled, onPreview, onCommit, onReset }: PanelSplitterProps) {
  const { t } = useTranslation();
  const drag = useRef<Drag | null>(null);
  const [dragging, setDragging] = useState(false);
  const element = useRef<HTMLDivElement>(null);
  const callbacks = useRef({ onPreview });
  useLayoutEffect(() => {
    callbacks.current = { onPreview };
  });

  const coordinate = (event: PointerEvent) => (axis === "inspector" ? event.clientX : event.clientY);

  const cancelDrag = () => {
    if (!drag.current) return;
    const pointerId = drag.current.pointerId;
    drag.current = null;
    setDragging(false);
    callbacks.current.onPreview(null);
    if (element.current?.hasPointerCapture?.(pointerId)) element.current.releasePointerCapture(pointerId);
  };

  // cancelDrag reads only refs and stable setters, so the effects need not follow it.
  useEffect(() => {
    if (disabled) cancelDrag();
  }, [disabled]);

  useEffect(() => {
    if (!dragging) return;
    const onEscape = (event: globalThis.KeyboardEvent) => {
      if (event.key !== "Escape") return;
      event.preventDefault();
      event.stopImmediatePropagation();
      cancelDrag();
    };
    const onBlur = () => cancelDrag();
    // Capturing on the window runs before every other key handler of the page.
    window.addEventListener("keydown", onEscape, true);
    window.addEventListener("blur", onBlur);
    return () => {
      window.removeEventListener("keydown", onEscape, true);
      window.removeEventListener("blur", onBlur);
    };
  }, [dragging]);

  const onPointerDown = (event: PointerEvent<HTMLDivElement>) => {
    if (disabled || event.button !== 0) return;
    event.preventDefault();
    event.stopPropagation();
    event.currentTarget.focus();
    event.currentTarget.setPointerCapture?.(event.pointerId);
    drag.current = { pointerId: event.pointerId, startCoordinate: coordinate(event), startValue: value, next: value };
    setDragging(true);
  };

  const onPointerMove = (event: PointerEvent<HTMLDivElement>) => {
    const current = drag.current;
    if (!current || event.pointerId !== current.pointerId) return;
    current.next = splitterDragSize(current.startValue, current.startCoordinate, coordinate(event), min, max);
    onPreview(current.next);
  };

  const onPointerUp = (event: PointerEvent<HTMLDivElement>) => {
    const current = drag.current;
    if (!current || event.pointerId !== current.pointerId) return;
    drag.current = null;
    setDragging(false);
    onPreview(null);
    if (current.next !== current.startValue) onCommit(current.next);
    if (event.currentTarget.hasPointerCapture?.(event.pointerId)) event.currentTarget.releasePointerCapture(event.pointerId);
  };

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (disabled) return;
    const next = splitterKeySize(axis, event.key, event.shiftKey, value, min, max);
    if (next === null) return;
    event.preventDefault();
    event.stopPropagation();
    if (next !== value) onCommit(next);
  };

  const vertical = axis === "inspector";
  return (
    <div
      ref={element}
      role="separator"
      className={`workspace-splitter ${vertical ? "vertical" : "horizontal"}${dragging ? " dragging" : ""}`}
      aria-label={t(vertical ? "workspaceResizeInspector" : "workspaceResizeTimeline")}
      aria-orientation={vertical ? "vertical" : "horizontal"}
      aria-valuemin={min}
      aria-valuemax={max}
      aria-valuenow={value}
      aria-disabled={disabled}
      title={t("workspaceResizeHelp")}
      tabIndex={disabled ? -1 : 0}
      onPointerDown={onPointerDown}
      onPointerMove={onPointerMove}
      onPointerUp={onPointerUp}
      onPointerCancel={cancelDrag}
      onLostPointerCapture={cancelDrag}
      onDoubleClick={() => !disabled && onReset()}
      onKeyDown={onKeyDown}
    />
  );
}
