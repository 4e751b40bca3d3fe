/**
 * The frame of the root's dialogs: a modal dialog element opened on mount,
 * with a heading and a close button. Escape's cancel is turned into the close
 * handler so the owner, not the browser, decides whether the dialog goes; a
 * busy dialog ignores Escape and disables its close button, since the work it
 * waits for cannot be abandoned halfway.
 *
 * The heading stays put and the rest scrolls under it, so a tall dialog in a
 * low window keeps its title in view (its actions stay in view through the
 * stylesheet). Opening a modal dialog moves the focus to its first control;
 * a field marked `data-autofocus` takes it back right after, since React's own
 * autoFocus runs before the dialog opens and would lose it to the close button.
 * Tab and Shift+Tab cycle through the dialog's controls: past either end the
 * web view would hand the focus to the window itself and then to the dialog
 * element, two stops that show nothing.
 */
import { X } from "lucide-react";
import { createContext, useContext, useEffect, useId, useRef, type KeyboardEvent, type ReactNode } from "react";
import { useTranslation } from "react-i18next";

/**
 * True while a dialog is laid out unseen ahead of its first opening: the frame
 * then stays an open dialog in place, never shown modal.
 */
export const PrerenderedDialog = createContext(false);

export interface ModalFrameProps {
  title: string;
  onClose(): void;
  className?: string;
  /** A fixed id for the heading, for dialogs other code refers to by it. */
  titleId?: string;
  busy?: boolean;
  /** Dialogs that end in their own Close button leave the heading without one. */
  headingClose?: boolean;
  children?: ReactNode;
}

const FOCUSABLE = "a[href], button, input, select, textarea, summary, [tabindex]";

/**
 * The dialog's Tab stops in document order: enabled, shown, in the tab order;
 * of a radio group with a checked member only that member, as Tab visits it.
 */
export function tabStops(root: HTMLElement): HTMLElement[] {
  const candidates = [...root.querySelectorAll<HTMLElement>(FOCUSABLE)].filter(
    (element) =>
      element.tabIndex >= 0 &&
      !(element as HTMLButtonElement).disabled &&
      element.closest("[hidden], [inert]") === null &&
      element.getClientRects().length > 0,
  );
  const checkedGroups = new Set(
    candidates.filter((element) => element instanceof HTMLInputElement && element.type === "radio" && element.checked).map((radio) => (radio as HTMLInputElement).name),
  );
  return candidates.filter(
    (element) => !(element instanceof HTMLInputElement && element.type === "radio" && !element.checked && checkedGroups.has(element.name)),
  );
}

/** Keeps Tab inside the dialog: from its last stop to its first, and back with Shift. */
function cycleTab(event: KeyboardEvent<HTMLDialogElement>): void {
  if (event.key !== "Tab" || event.defaultPrevented || event.altKey || event.ctrlKey || event.metaKey) return;
  const stops = tabStops(event.currentTarget);
  if (stops.length === 0) return;
  const first = stops[0];
  const last = stops[stops.length - 1];
  const active = document.activeElement;
  // From the dialog element itself (or from nowhere) Tab enters at the ends; inside, the web view's own order holds.
  const within = active !== event.currentTarget && active !== null && event.currentTarget.contains(active);
  const target = event.shiftKey ? (!within || active === first ? last : null) : !within || active === last ? first : null;
  if (target === null) return;
  event.preventDefault();
  target.focus();
}

export function ModalFrame({ title, onClose, className = "", titleId, busy = false, headingClose = true, children }: ModalFrameProps) {
  const { t } = useTranslation();
  const prerendered = useContext(PrerenderedDialog);
  const ref = useRef<HTMLDialogElement>(null);
  const generatedId = useId();
  const headingId = titleId ?? generatedId;
  const escapeRef = useRef(onClose);
  escapeRef.current = () => {
    if (!busy) onClose();
  };

  useEffect(() => {
    const dialog = ref.current;
    if (!dialog || prerendered) return;
    if (!dialog.open) {
      if (typeof dialog.showModal === "function") dialog.showModal();
      else dialog.setAttribute("open", "");
      dialog.querySelector<HTMLElement>("[data-autofocus]")?.focus();
    }
    const onCancel = (event: Event) => {
      event.preventDefault();
      escapeRef.current();
    };
    dialog.addEventListener("cancel", onCancel);
    return () => {
      dialog.removeEventListener("cancel", onCancel);
      if (dialog.open && typeof dialog.close === "function") dialog.close();
    };
  }, []);

  return (
    <dialog ref={ref} className={`modal ${className}`.trim()} aria-labelledby={headingId} onKeyDown={cycleTab} open={prerendered || undefined}>
      <div className="modal-heading">
        <h2 id={headingId}>{title}</h2>
        {headingClose && (
          <button type="button" className="icon-button" title={t("close")} aria-label={t("close")} disabled={busy} onClick={onClose}>
            <X aria-hidden="true" size={16} />
          </button>
        )}
      </div>
      <div className="modal-scroll">{children}</div>
    </dialog>
  );
}
