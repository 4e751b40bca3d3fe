/**
 * Rows that scroll sideways (the frame strip, the bars above the canvas and
 * the timeline) follow the ordinary wheel: a mouse wheel turns vertically,
 * and these rows have nothing to scroll that way. A sideways turn (or Shift
 * with the wheel, which the web view may already turn sideways) scrolls them
 * the same way.
 */
import { useEffect, type RefObject } from "react";

/** Pixels one wheel line scrolls, as the web view scrolls a line. */
const PIXELS_PER_LINE = 40;

/** The sideways distance a wheel turn asks for: its larger axis, in pixels. */
export function sidewaysWheelDelta(event: Pick<WheelEvent, "deltaX" | "deltaY" | "deltaMode">, pageWidth: number): number {
  const delta = Math.abs(event.deltaX) > Math.abs(event.deltaY) ? event.deltaX : event.deltaY;
  if (event.deltaMode === 1) return delta * PIXELS_PER_LINE;
  if (event.deltaMode === 2) return delta * pageWidth;
  return delta;
}

export function useSidewaysWheel(ref: RefObject<HTMLElement | null>): void {
  useEffect(() => {
    const row = ref.current;
    if (!row) return;
    const onWheel = (event: WheelEvent) => {
      // Ctrl with the wheel zooms the page or the canvas, never a row.
      if (event.ctrlKey || event.metaKey) return;
      const room = row.scrollWidth - row.clientWidth;
      const delta = sidewaysWheelDelta(event, row.clientWidth);
      if (room <= 0 || delta === 0) return;
      event.preventDefault();
      row.scrollLeft = Math.max(0, Math.min(room, row.scrollLeft + delta));
    };
    row.addEventListener("wheel", onWheel, { passive: false });
    return () => row.removeEventListener("wheel", onWheel);
  }, [ref]);
}

/** Scrolls `row` sideways just enough to show `item` whole (nearest edge), touching no other scroller. */
export function revealSideways(row: HTMLElement, item: HTMLElement): void {
  const rowBox = row.getBoundingClientRect();
  const box = item.getBoundingClientRect();
  const left = rowBox.left + row.clientLeft;
  const right = left + row.clientWidth;
  if (box.left < left) row.scrollLeft -= left - box.left;
  else if (box.right > right) row.scrollLeft += Math.min(box.right - right, box.left - left);
}
