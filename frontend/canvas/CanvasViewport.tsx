/**
 * The viewport around the canvas: wheel zoom about the pointer, fitting the
 * canvas when a document arrives, a fit is asked for or tile mode changes,
 * and panning with Space held or the middle button. Zoom and pan live in the
 * tool store; the canvas inside only draws at the size given here.
 */
import { useEffect, useLayoutEffect, useRef, useState, type ReactNode } from "react";
import { isImeComposing, isTextInputTarget } from "../ui/input-checks";
import { useToolStore } from "./tool-store";
import { WheelSteps, fitZoom, stepZoom, zoomAtPoint } from "./viewport";
import "../styles/canvas.css";

export interface CanvasViewportProps {
  width: number;
  height: number;
  epoch: number;
  busy: boolean;
  children?: ReactNode;
}

/** Targets where Space belongs to the control: buttons, summaries, sliders. */
const SPACE_OWNERS = 'button, summary, [role="button"], [role="slider"]';

function spaceBelongsElsewhere(event: KeyboardEvent): boolean {
  if (event.defaultPrevented || isImeComposing(event)) return true;
  if (document.querySelector("dialog[open]")) return true;
  const target = event.target;
  if (isTextInputTarget(target)) return true;
  return target instanceof Element && target.closest(SPACE_OWNERS) !== null;
}

interface PanStart {
  pointerId: number;
  x: number;
  y: number;
  panX: number;
  panY: number;
}

export function CanvasViewport({ width, height, epoch, busy, children }: CanvasViewportProps) {
  const zoom = useToolStore((s) => s.zoom);
  const panX = useToolStore((s) => s.panX);
  const panY = useToolStore((s) => s.panY);
  const fitRequest = useToolStore((s) => s.fitRequest);
  const tiled = useToolStore((s) => s.tiled);
  const ref = useRef<HTMLDivElement>(null);
  const [armed, setArmed] = useState(false);
  const [panning, setPanning] = useState(false);
  const armedRef = useRef(false);
  const panStart = useRef<PanStart | null>(null);
  const wheel = useRef(new WheelSteps());
  const previousTiled = useRef<boolean | null>(null);
  const previousRequests = useRef({ epoch, fitRequest });

  const endPan = () => {
    panStart.current = null;
    setPanning(false);
  };
  const setArmedBoth = (on: boolean) => {
    armedRef.current = on;
    setArmed(on);
  };

  // Wheel zoom about the pointer (not passive: the page must never scroll).
  useEffect(() => {
    const element = ref.current;
    if (!element) return;
    const onWheel = (event: WheelEvent) => {
      event.preventDefault();
      if (busy || event.deltaY === 0) return;
      const steps = wheel.current.step(event.deltaY, event.deltaMode, event.timeStamp);
      if (steps === 0) return;
      const s = useToolStore.getState();
      const box = element.getBoundingClientRect();
      const x = event.clientX - box.left - box.width / 2;
      const y = event.clientY - box.top - box.height / 2;
      s.setView(zoomAtPoint({ zoom: s.zoom, panX: s.panX, panY: s.panY }, stepZoom(s.zoom, -steps), x, y));
    };
    element.addEventListener("wheel", onWheel, { passive: false });
    return () => element.removeEventListener("wheel", onWheel);
  }, [busy]);

  // Space arms panning; blur disarms and ends a pan.
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.code !== "Space") return;
      if (busy || spaceBelongsElsewhere(event)) return;
      event.preventDefault();
      if (!armedRef.current) setArmedBoth(true);
    };
    const onKeyUp = (event: KeyboardEvent) => {
      if (event.code === "Space" && armedRef.current) setArmedBoth(false);
    };
    const onBlur = () => {
      setArmedBoth(false);
      endPan();
    };
    window.addEventListener("keydown", onKeyDown);
    window.addEventListener("keyup", onKeyUp);
    window.addEventListener("blur", onBlur);
    return () => {
      window.removeEventListener("keydown", onKeyDown);
      window.removeEventListener("keyup", onKeyUp);
      window.removeEventListener("blur", onBlur);
    };
  }, [busy]);

  // Fit on a new document, a fit request, a size change or a change of tile mode.
  useLayoutEffect(() => {
    const element = ref.current;
    const tiledChanged = previousTiled.current !== null && previousTiled.current !== tiled;
    previousTiled.current = tiled;
    const seen = previousRequests.current;
    previousRequests.current = { epoch, fitRequest };
    if (!element || (epoch === 0 && fitRequest === 0 && !tiledChanged)) return;
    // A document whose view was preset (a new canvas) keeps it when it arrives;
    // a fit asked for at the same time, or a change of tile mode, still fits.
    const presetArrived = epoch !== seen.epoch && epoch === useToolStore.getState().presetEpoch;
    if (presetArrived && fitRequest === seen.fitRequest && !tiledChanged) return;
    const tiles = tiled ? 3 : 1;
    const zoomFit = fitZoom(width * tiles, height * tiles, element.clientWidth, element.clientHeight);
    useToolStore.getState().setView({ zoom: zoomFit, panX: 0, panY: 0 });
  }, [epoch, fitRequest, width, height, tiled]);

  const onPointerDownCapture = (event: React.PointerEvent<HTMLDivElement>) => {
    if (busy) return;
    const take = event.button === 1 || ((event.button === 0 || event.button === 2) && armedRef.current);
    if (!take) return;
    event.preventDefault();
    event.stopPropagation();
    try {
      event.currentTarget.setPointerCapture(event.pointerId);
    } catch {
      // Capture is a convenience; the pan works inside the viewport without it.
    }
    const s = useToolStore.getState();
    panStart.current = { pointerId: event.pointerId, x: event.clientX, y: event.clientY, panX: s.panX, panY: s.panY };
    setPanning(true);
  };
  const onPointerMoveCapture = (event: React.PointerEvent<HTMLDivElement>) => {
    const start = panStart.current;
    if (!start || start.pointerId !== event.pointerId) return;
    event.stopPropagation();
    useToolStore.getState().setView({ panX: start.panX + event.clientX - start.x, panY: start.panY + event.clientY - start.y });
  };
  const onPointerUpCapture = (event: React.PointerEvent<HTMLDivElement>) => {
    const start = panStart.current;
    if (!start || start.pointerId !== event.pointerId) return;
    event.stopPropagation();
    endPan();
  };

  const tiles = tiled ? 3 : 1;
  const shownWidth = width * tiles * zoom;
  const shownHeight = height * tiles * zoom;
  const classes = ["canvas-viewport", "navigable", busy ? "is-busy" : "", armed ? "pan-ready" : "", panning ? "is-panning" : ""]
    .filter(Boolean)
    .join(" ");

  return (
    <div
      ref={ref}
      className={classes}
      onPointerDownCapture={onPointerDownCapture}
      onPointerMoveCapture={onPointerMoveCapture}
      onPointerUpCapture={onPointerUpCapture}
      onPointerCancel={endPan}
      onLostPointerCapture={endPan}
    >
      <div
        className="canvas-center"
        style={{
          width: shownWidth,
          height: shownHeight,
          transform: `translate(calc(-50% + ${panX}px), calc(-50% + ${panY}px))`,
        }}
      >
        {children}
      </div>
    </div>
  );
}
