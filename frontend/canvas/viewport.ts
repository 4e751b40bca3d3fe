/**
 * The zoom scale of the canvas view and its three operations: stepping through
 * the levels, zooming about a point, and fitting a canvas into the viewport.
 * Pure, so the canvas viewport, the zoom buttons and the preview window agree.
 */

/** Screen pixels per image pixel, ascending. */
export const ZOOM_LEVELS: readonly number[] = Object.freeze([0.125, 0.25, 0.5, 1, 2, 3, 4, 6, 8, 12, 16, 24, 32, 48, 64]);
export const MIN_ZOOM = 0.125;
export const MAX_ZOOM = 64;
/** A fit never enlarges beyond this, so a tiny sprite does not fill the screen with a few pixels. */
const MAX_FIT_ZOOM = 16;
/** Room a fit keeps around the canvas, both sides together. */
const FIT_MARGIN = 96;

export interface View {
  zoom: number;
  /** Offset in screen pixels of the canvas centre from the viewport centre. */
  panX: number;
  panY: number;
}

/** The next level above (direction > 0) or below `zoom`, stopping at the ends of the scale. */
export function stepZoom(zoom: number, direction: number): number {
  if (direction > 0) return ZOOM_LEVELS.find((level) => level > zoom) ?? MAX_ZOOM;
  for (let i = ZOOM_LEVELS.length - 1; i >= 0; i--) {
    if (ZOOM_LEVELS[i] < zoom) return ZOOM_LEVELS[i];
  }
  return MIN_ZOOM;
}

/** The zoom as the toolbar and the navigator show it: 0.125 is "12.5%", 12 is "1200%". */
export function zoomPercent(zoom: number): string {
  return `${zoom * 100}%`;
}

/** The view at the new zoom that keeps the image point under (x, y) (relative to the viewport centre) in place. */
export function zoomAtPoint(view: View, zoom: number, x: number, y: number): View {
  const z = Math.min(MAX_ZOOM, Math.max(MIN_ZOOM, zoom));
  return {
    zoom: z,
    panX: x - ((x - view.panX) * z) / view.zoom,
    panY: y - ((y - view.panY) * z) / view.zoom,
  };
}

/** The largest level that shows the whole canvas with a margin, capped at 16. */
export function fitZoom(width: number, height: number, viewWidth: number, viewHeight: number): number {
  const f = Math.min(
    MAX_FIT_ZOOM,
    Math.max(MIN_ZOOM, Math.min((viewWidth - FIT_MARGIN) / width, (viewHeight - FIT_MARGIN) / height)),
  );
  let best = MIN_ZOOM;
  for (const level of ZOOM_LEVELS) if (level <= f) best = level;
  return best;
}

/**
 * Pixel deltas that make one step. A classic mouse wheel reports about 100
 * per notch (one notch, one step); touchpads and high-resolution wheels report
 * many small deltas per swipe, which are summed into steps so a swipe does not
 * race through every level.
 */
export const WHEEL_STEP_PIXELS = 50;
/** `WheelEvent.deltaMode` of pixel deltas; lines and pages are the other modes. */
const DELTA_PIXEL = 0;
/** Accumulated deltas older than this start afresh, so a half swipe is not remembered forever. */
const WHEEL_IDLE_MS = 300;

/**
 * Turns wheel deltas into whole steps: answers +1, -1 or 0 per event, with
 * +1 for a wheel turned towards the user (positive delta). A wheel that
 * counts in lines or pages sends one event per notch, so each such event is
 * one step whatever its size; so is any pixel event that alone reaches a step.
 */
export class WheelSteps {
  private sum = 0;
  private lastTime = -Infinity;

  step(deltaY: number, deltaMode = DELTA_PIXEL, time = 0): number {
    if (!Number.isFinite(deltaY) || deltaY === 0) return 0;
    if (deltaMode !== DELTA_PIXEL || Math.abs(deltaY) >= WHEEL_STEP_PIXELS) {
      this.sum = 0;
      return Math.sign(deltaY);
    }
    if (time - this.lastTime > WHEEL_IDLE_MS || Math.sign(deltaY) !== Math.sign(this.sum)) this.sum = 0;
    this.lastTime = time;
    this.sum += deltaY;
    if (Math.abs(this.sum) >= WHEEL_STEP_PIXELS) {
      const sign = Math.sign(this.sum);
      this.sum -= sign * WHEEL_STEP_PIXELS;
      return sign;
    }
    return 0;
  }

  reset(): void {
    this.sum = 0;
  }
}
