/**
 * The frame of the root's dialogs: a modal dialog element opened on mount,
 * with a heading and a close button. Escape's cancel is turned into the close
 * handler so the owner, not the browser, decides whether the dialog goes; a
 * busy dialog ignores Escape and disables its close button, since the work it
 * waits for cannot be abandoned halfway.
 */
import { X } from "lucide-react";
import { useEffect, useId, useRef, type ReactNode } from "react";
import { useTranslation } from "react-i18next";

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

export function ModalFrame({ title, onClose, className = "", titleId, busy = false, headingClose = true, children }: ModalFrameProps) {
  const { t } = useTranslation();
  const ref = useRef<HTMLDialogElement>(null);
  const generatedId = useId();
  const headingId = titleId ?? generatedId;
  const escapeRef = useRef(onClose);
  escapeRef.current = () => {
    if (!busy) onClose();
  };

  useEffect(() => {
    const dialog = ref.current;
    if (!dialog) return;
    if (!dialog.open) {
      if (typeof dialog.showModal === "function") dialog.showModal();
      else dialog.setAttribute("open", "");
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
    <dialog ref={ref} className={`modal ${className}`.trim()} aria-labelledby={headingId}>
      <div className="modal-heading">
        <h2 id={headingId}>{title}</h2>
        {headingClose && (
          <button type="button" className="icon-button" title={t("close")} aria-label={t("close")} disabled={busy} onClick={onClose}>
            <X aria-hidden="true" size={16} />
          </button>
        )}
      </div>
      {children}
    </dialog>
  );
}
