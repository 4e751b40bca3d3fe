// Paints that wait: the thumbnails' pictures, and every canvas's first
// picture of another document. Painted in the one task that shows the
// document (or that mounted a strip of many cards), their composites and
// draws stopped the page for that long. They run in short slices after the
// next frame; each slice paints until its budget is spent and leaves the rest
// to a later one, so input and animation frames get their turn between.

const SLICE_MS = 8;

const queue = new Set<() => void>();
let scheduled = false;

function runSlice(): void {
  scheduled = false;
  const end = performance.now() + SLICE_MS;
  for (const paint of queue) {
    queue.delete(paint);
    paint();
    if (performance.now() >= end) break;
  }
  schedule();
}

function schedule(): void {
  if (scheduled || queue.size === 0) return;
  scheduled = true;
  // After the next frame: a slice run straight after the task that asked
  // for it would stop the page together with that task and its drawing.
  if (typeof requestAnimationFrame === "function") requestAnimationFrame(() => setTimeout(runSlice, 0));
  else setTimeout(runSlice, 0);
}

/** Paints soon, in a later task; answers the function that cancels a paint still waiting. */
export function deferPaint(paint: () => void): () => void {
  // A new request replaces a waiting one at the back, keeping the order of requests.
  queue.delete(paint);
  queue.add(paint);
  schedule();
  return () => {
    queue.delete(paint);
  };
}
