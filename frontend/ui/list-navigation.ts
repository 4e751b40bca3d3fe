/** Keyboard steps through grids of swatches and through wrapping lists. */

/**
 * The index a key moves to in a grid of `count` items laid out in `columns`
 * columns, or null when the inputs are unusable or the key is not handled.
 * Arrows stop at the ends instead of wrapping; Home and End work within the
 * row, or on the whole list with `wholeList`.
 */
export function gridKeyNavigation(index: number, count: number, columns: number, key: string, wholeList = false): number | null {
  if (!Number.isInteger(index) || !Number.isInteger(count) || !Number.isInteger(columns)) return null;
  if (count < 1 || index < 0 || index > count - 1 || columns < 1) return null;
  const rowStart = Math.floor(index / columns) * columns;
  let next: number;
  switch (key) {
    case "ArrowLeft":
      next = index - 1;
      break;
    case "ArrowRight":
      next = index + 1;
      break;
    case "ArrowUp":
      next = index - columns;
      break;
    case "ArrowDown":
      next = index + columns;
      break;
    case "Home":
      next = wholeList ? 0 : rowStart;
      break;
    case "End":
      next = wholeList ? count - 1 : rowStart + columns - 1;
      break;
    default:
      return null;
  }
  return Math.max(0, Math.min(count - 1, next));
}

/** The next or previous item, wrapping; an item not in the list enters at the near end. */
export function cycleList<T>(list: readonly T[], current: T, step: 1 | -1): T | undefined {
  if (list.length === 0) return undefined;
  const position = list.indexOf(current);
  if (position < 0) return step < 0 ? list[list.length - 1] : list[0];
  return list[(position + step + list.length) % list.length];
}
