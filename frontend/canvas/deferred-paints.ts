// Thumbnails paint in short slices after the task that mounted them: a
// document of many frames otherwise composites and draws every card's picture
// in the one task that shows the document, and the page stops answering for
// that long. Each slice paints until its budget is spent and leaves the rest
// to the next task, so input and animation frames get their turn between.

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
  setTimeout(runSlice, 0);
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
