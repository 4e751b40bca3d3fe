/**
 * The sheet with its cells drawn over it: zoom with the wheel about the
 * pointer, pan with the middle button, with Space held or by dragging outside
 * any cell, select a cell by clicking it and, when editable, move it or
 * resize it by one of its eight handles. A drag shows its draft and reports
 * the cell once, on release; Escape or a lost pointer drops it.
 */
import { useEffect, useLayoutEffect, useMemo, useRef, useState, type KeyboardEvent, type PointerEvent } from "react";
import { useTranslation } from "react-i18next";
import { NativeSelect } from "../ui/NativeSelect";
import { isTextInputTarget } from "../ui/input-checks";
import type { Raster, SliceCell } from "./raster";
import { putPixels } from "./raster-canvas";
import {
  HANDLE_SIZE,
  cellContains,
  clampZoom,
  dragCell,
  fitRect,
  handleAt,
  handlePoints,
  zoomAbout,
  type DragHandle,
  type SliceView,
} from "./slice-view";

export interface SlicePreviewProps {
  image: Raster;
  cells: readonly SliceCell[];
  active: number;
  excluded: ReadonlySet<number>;
  editable: boolean;
  onSelect(index: number): void;
  onChange(index: number, cell: SliceCell): void;
}

type PreviewBackground = "checker" | "dark" | "light";

const ZOOM_STEP = 1.25;
/** Wheel zoom per unit of wheel delta: e^(-0.002 x delta). */
const WHEEL_RATE = 0.002;
const ACTIVE_STROKE = "#67e8f9";
const CELL_STROKE = "#fff";
const ACTIVE_FILL = "#42e0ed20";
const EXCLUDED_OPACITY = 0.35;

interface Drag {
  pointerId: number;
  startX: number;
  startY: number;
  /** A pan keeps the view it started from; a cell drag its index, handle and cell. */
  view: SliceView;
  index: number;
  handle: DragHandle | "move" | "pan";
  cell: SliceCell | null;
}

/** The whole image drawn once into a canvas of its own size. */
function useImageCanvas(image: Raster): HTMLCanvasElement | null {
  return useMemo(() => {
    if (typeof document === "undefined") return null;
    const canvas = document.createElement("canvas");
    canvas.width = image.width;
    canvas.height = image.height;
    putPixels(canvas, image.pixels, image.width, image.height);
    return canvas;
  }, [image]);
}

export function SlicePreview({ image, cells, active, excluded, editable, onSelect, onChange }: SlicePreviewProps) {
  const { t } = useTranslation();
  const paneRef = useRef<HTMLDivElement>(null);
  const holderRef = useRef<HTMLDivElement>(null);
  const [pane, setPane] = useState({ width: 0, height: 0 });
  // Null until the pane has a size: the image is not shown before it is fitted.
  const [fittedView, setView] = useState<SliceView | null>(null);
  const view = fittedView ?? { x: 0, y: 0, zoom: 1 };
  const [outlines, setOutlines] = useState(true);
  const [background, setBackground] = useState<PreviewBackground>("checker");
  const [draft, setDraftState] = useState<{ index: number; cell: SliceCell } | null>(null);
  // The release reads the draft of the last move, rendered or not.
  const draftRef = useRef(draft);
  const setDraft = (next: { index: number; cell: SliceCell } | null) => {
    draftRef.current = next;
    setDraftState(next);
  };
  const dragRef = useRef<Drag | null>(null);
  const spaceRef = useRef(false);
  const viewRef = useRef(view);
  viewRef.current = view;
  const imageCanvas = useImageCanvas(image);
  const wholeImage = { x: 0, y: 0, width: image.width, height: image.height };

  useLayoutEffect(() => {
    const holder = holderRef.current;
    if (!holder || !imageCanvas) return;
    imageCanvas.className = "slice-image";
    holder.replaceChildren(imageCanvas);
  }, [imageCanvas]);

  // The whole image is fitted again whenever the pane changes size.
  useLayoutEffect(() => {
    const element = paneRef.current;
    if (!element) return;
    const measure = () => {
      const width = element.clientWidth;
      const height = element.clientHeight;
      setPane((current) => (current.width === width && current.height === height ? current : { width, height }));
    };
    measure();
    if (typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    return () => observer.disconnect();
  }, []);
  useLayoutEffect(() => {
    if (pane.width > 0 && pane.height > 0) setView(fitRect(pane.width, pane.height, wholeImage));
    // The image's size is fixed for the dialog's life; only the pane moves the fit.
  }, [pane.width, pane.height]);

  // Space held outside text fields turns the next drag into a pan.
  useEffect(() => {
    const down = (event: globalThis.KeyboardEvent) => {
      if (event.key === " " && !isTextInputTarget(event.target)) spaceRef.current = true;
    };
    const up = (event: globalThis.KeyboardEvent) => {
      if (event.key === " ") spaceRef.current = false;
    };
    const blur = () => (spaceRef.current = false);
    window.addEventListener("keydown", down);
    window.addEventListener("keyup", up);
    window.addEventListener("blur", blur);
    return () => {
      window.removeEventListener("keydown", down);
      window.removeEventListener("keyup", up);
      window.removeEventListener("blur", blur);
    };
  }, []);

  // The wheel zooms about the pointer; the listener is not passive so the dialog does not scroll.
  useEffect(() => {
    const element = paneRef.current;
    if (!element) return;
    const wheel = (event: WheelEvent) => {
      event.preventDefault();
      if (dragRef.current) return;
      const box = element.getBoundingClientRect();
      setView((current) => current && zoomAbout(current, Math.exp(-WHEEL_RATE * event.deltaY), event.clientX - box.left, event.clientY - box.top));
    };
    element.addEventListener("wheel", wheel, { passive: false });
    return () => element.removeEventListener("wheel", wheel);
  }, []);

  // Escape during a drag cancels the drag, not the dialog.
  useEffect(() => {
    const escape = (event: globalThis.KeyboardEvent) => {
      const drag = dragRef.current;
      if (event.key !== "Escape" || !drag) return;
      event.preventDefault();
      event.stopPropagation();
      if (drag.handle === "pan") setView(drag.view);
      dragRef.current = null;
      setDraft(null);
    };
    window.addEventListener("keydown", escape, true);
    return () => window.removeEventListener("keydown", escape, true);
  }, []);

  const pointAt = (event: PointerEvent) => {
    const box = paneRef.current!.getBoundingClientRect();
    return { x: event.clientX - box.left, y: event.clientY - box.top };
  };

  /** The cell under the point: the active one first, then the others from the top of the drawing order. */
  const cellAt = (x: number, y: number): number => {
    if (cells[active] && cellContains(cells[active], view, x, y)) return active;
    for (let index = cells.length - 1; index >= 0; index--) {
      if (cellContains(cells[index], view, x, y)) return index;
    }
    return -1;
  };

  const onPointerDown = (event: PointerEvent<HTMLDivElement>) => {
    if (event.button !== 0 && event.button !== 1) return;
    if (dragRef.current) return;
    const point = pointAt(event);
    const base = { pointerId: event.pointerId, startX: event.clientX, startY: event.clientY, view };
    let drag: Drag = { ...base, index: -1, handle: "pan", cell: null };
    if (event.button === 0 && !spaceRef.current) {
      const handle = editable && cells[active] ? handleAt(cells[active], view, point.x, point.y) : null;
      const index = handle ? active : cellAt(point.x, point.y);
      if (index >= 0) {
        if (index !== active) onSelect(index);
        drag = { ...base, index, handle: editable ? (handle ?? "move") : "pan", cell: cells[index] };
        // Selecting without editing moves nothing: such a press neither pans nor drags.
        if (!editable) {
          event.preventDefault();
          return;
        }
      }
    }
    event.preventDefault();
    event.currentTarget.setPointerCapture(event.pointerId);
    dragRef.current = drag;
  };

  const onPointerMove = (event: PointerEvent<HTMLDivElement>) => {
    const drag = dragRef.current;
    if (!drag || drag.pointerId !== event.pointerId) return;
    const dx = event.clientX - drag.startX;
    const dy = event.clientY - drag.startY;
    if (drag.handle === "pan") {
      setView({ ...drag.view, x: drag.view.x + dx, y: drag.view.y + dy });
      return;
    }
    const moved = dragCell(drag.cell!, drag.handle, dx, dy, drag.view.zoom, image.width, image.height);
    setDraft({ index: drag.index, cell: moved });
  };

  const endDrag = (event: PointerEvent<HTMLDivElement>, commit: boolean) => {
    const drag = dragRef.current;
    if (!drag || drag.pointerId !== event.pointerId) return;
    dragRef.current = null;
    const last = draftRef.current;
    if (commit && last && last.index === drag.index) {
      const { cell } = last;
      const original = drag.cell!;
      if (cell.x !== original.x || cell.y !== original.y || cell.width !== original.width || cell.height !== original.height) {
        onChange(drag.index, cell);
      }
    }
    setDraft(null);
  };

  const zoomBy = (factor: number) => setView((current) => current && zoomAbout(current, factor, pane.width / 2, pane.height / 2));
  const zoomToOne = () => setView((current) => current && zoomAbout(current, 1 / current.zoom, pane.width / 2, pane.height / 2));
  const focusActive = () => {
    if (cells[active]) setView(fitRect(pane.width, pane.height, cells[active]));
  };

  const onCellKey = (event: KeyboardEvent, index: number) => {
    if (event.key === "Enter" || event.key === " ") {
      event.preventDefault();
      onSelect(index);
    }
  };

  const shown = (index: number) => (draft && draft.index === index ? draft.cell : cells[index]);
  const activeCell = cells[active] ? shown(active) : null;

  return (
    <div className="slice-preview">
      <div className="slice-toolbar">
        <button type="button" onClick={() => setView(fitRect(pane.width, pane.height, wholeImage))}>
          {t("sliceFit")}
        </button>
        <button type="button" onClick={zoomToOne}>
          100%
        </button>
        <button type="button" aria-label={t("sliceZoomOut")} title={t("sliceZoomOut")} onClick={() => zoomBy(1 / ZOOM_STEP)}>
          −
        </button>
        <span className="slice-zoom">{Math.round(view.zoom * 100)}%</span>
        <button type="button" aria-label={t("sliceZoomIn")} title={t("sliceZoomIn")} onClick={() => zoomBy(ZOOM_STEP)}>
          +
        </button>
        <button type="button" disabled={!cells[active]} onClick={focusActive}>
          {t("sliceFocus")}
        </button>
        <label className="check-field">
          <input type="checkbox" checked={outlines} onChange={(event) => setOutlines(event.target.checked)} />
          {t("sliceOutlines")}
        </label>
        <label className="slice-background-field">
          {t("slicePreviewBackground")}
          <NativeSelect value={background} onChange={(event) => setBackground(event.target.value as PreviewBackground)}>
            <option value="checker">{t("sliceChecker")}</option>
            <option value="dark">{t("sliceDark")}</option>
            <option value="light">{t("sliceLight")}</option>
          </NativeSelect>
        </label>
      </div>
      <div
        ref={paneRef}
        className={`slice-pane slice-background-${background}`}
        data-zoom={view.zoom}
        onPointerDown={onPointerDown}
        onPointerMove={onPointerMove}
        onPointerUp={(event) => endDrag(event, true)}
        onPointerCancel={(event) => endDrag(event, false)}
        onLostPointerCapture={(event) => endDrag(event, false)}
        onAuxClick={(event) => event.preventDefault()}
      >
        <div
          ref={holderRef}
          className="slice-image-holder"
          style={{ transform: `translate(${view.x}px, ${view.y}px) scale(${clampZoom(view.zoom)})`, visibility: fittedView ? "visible" : "hidden" }}
        />
        {outlines && fittedView && (
          <svg className="slice-overlay" width={pane.width} height={pane.height}>
            {cells.map((_, index) => {
              const cell = shown(index);
              const x = view.x + cell.x * view.zoom;
              const y = view.y + cell.y * view.zoom;
              const width = cell.width * view.zoom;
              const height = cell.height * view.zoom;
              const isActive = index === active;
              return (
                <g
                  key={index}
                  className={`slice-cell${isActive ? " active" : ""}`}
                  opacity={excluded.has(index) ? EXCLUDED_OPACITY : 1}
                  tabIndex={0}
                  role="button"
                  aria-label={t("spriteSelectFrame", { n: index + 1 })}
                  aria-pressed={isActive}
                  onKeyDown={(event) => onCellKey(event, index)}
                >
                  <rect x={x} y={y} width={width} height={height} fill="none" stroke="#000" strokeWidth={3} />
                  <rect x={x} y={y} width={width} height={height} fill={isActive ? ACTIVE_FILL : "none"} stroke={isActive ? ACTIVE_STROKE : CELL_STROKE} strokeWidth={1} />
                  <text x={x + 4} y={y + 13} className="slice-label">
                    {index + 1}
                  </text>
                </g>
              );
            })}
            {editable &&
              activeCell &&
              handlePoints(activeCell, view).map((point) => (
                <rect
                  key={point.handle}
                  className={`slice-handle handle-${point.handle}`}
                  x={point.x - HANDLE_SIZE / 2}
                  y={point.y - HANDLE_SIZE / 2}
                  width={HANDLE_SIZE}
                  height={HANDLE_SIZE}
                />
              ))}
          </svg>
        )}
      </div>
      <p className="slice-hint">{t(editable ? "sliceViewportEditHint" : "sliceViewportHint")}</p>
    </div>
  );
}
