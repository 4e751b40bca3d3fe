/**
 * Returns the keyboard focus to where it was after a dialog or a long action,
 * so the user can keep working from the keyboard: the button that opened a
 * dialog, or the editable canvas when that button is gone or disabled.
 */
import { useEffect, useRef } from "react";

const EDITABLE_CANVAS_SELECTOR = ".pixel-surface:not(.is-preview) canvas";

let lastOutsideFocus: HTMLElement | null = null;
let tracking = false;

function isOutsideDialogs(element: Element): boolean {
  return element.closest("dialog") === null;
}

/** Remembers, page-wide, the last element outside any dialog that took the focus. */
function trackFocus(): void {
  if (tracking || typeof document === "undefined") return;
  tracking = true;
  document.addEventListener(
    "focusin",
    (event) => {
      const target = event.target;
      if (target instanceof HTMLElement && target !== document.body && isOutsideDialogs(target)) lastOutsideFocus = target;
    },
    true,
  );
}

function canTakeFocus(element: HTMLElement): boolean {
  if (!element.isConnected) return false;
  if ((element as HTMLButtonElement).disabled) return false;
  return element.getClientRects().length > 0;
}

/**
 * Focuses without scrolling; the canvas quietly: it draws a focus ring for a
 * user who Tabs to it, not when the focus comes back to it by itself (at
 * start, after a dialog), where the ring would frame the drawing. A closing
 * dialog may already have handed the canvas the focus with a ring; it takes
 * the focus again without one.
 */
function focusBack(element: HTMLElement): void {
  if (!element.matches(EDITABLE_CANVAS_SELECTOR)) {
    element.focus({ preventScroll: true });
    return;
  }
  if (element === document.activeElement && element.matches(":focus-visible")) element.blur();
  const quietly: FocusOptions & { focusVisible: boolean } = { preventScroll: true, focusVisible: false };
  element.focus(quietly);
}

/** Where the focus goes back to once the dialog and the action have ended. */
export function restoreFocus(returnTarget: HTMLElement | null): void {
  const active = document.activeElement;
  if (active instanceof HTMLElement && active !== document.body && active !== returnTarget && isOutsideDialogs(active)) return;
  if (returnTarget && canTakeFocus(returnTarget)) {
    focusBack(returnTarget);
    return;
  }
  const canvas = document.querySelector<HTMLElement>(EDITABLE_CANVAS_SELECTOR);
  if (canvas) focusBack(canvas);
}

export function useFocusRestore(dialogOpen: boolean, busy: boolean): void {
  const returnTarget = useRef<HTMLElement | null | undefined>(undefined);
  // Declared first, so the page follows the focus before this hook's own effect needs it.
  useEffect(trackFocus, []);
  const engaged = dialogOpen || busy;
  useEffect(() => {
    if (engaged) {
      if (returnTarget.current === undefined) returnTarget.current = lastOutsideFocus;
      return;
    }
    if (returnTarget.current === undefined) return;
    const target = returnTarget.current;
    returnTarget.current = undefined;
    const frame = requestAnimationFrame(() => restoreFocus(target));
    return () => cancelAnimationFrame(frame);
  }, [engaged]);
}
