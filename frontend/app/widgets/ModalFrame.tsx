/**
 * The frame of the root's dialogs: a modal dialog element opened on mount,
 * with a heading and a close button. Escape's cancel is turned into the close
 * handler so the owner, not the browser, decides whether the dialog goes.
 */
import { X } from "lucide-react";
import { useEffect, useId, useRef, type ReactNode } from "react";
import { useTranslation } from "react-i18next";

export interface ModalFrameProps {
  title: string;
  onClose(): void;
  className?: string;
  children?: ReactNode;
}

export function ModalFrame({ title, onClose, className = "", children }: ModalFrameProps) {
  const { t } = useTranslation();
  const ref = useRef<HTMLDialogElement>(null);
  const titleId = useId();
  const closeRef = useRef(onClose);
  closeRef.current = onClose;

  useEffect(() => {
    const dialog = ref.current;
    if (!dialog) return;
    if (!dialog.open) {
      if (typeof dialog.showModal === "function") dialog.showModal();
      else dialog.setAttribute("open", "");
    }
    const onCancel = (event: Event) => {
      event.preventDefault();
      closeRef.current();
    };
    dialog.addEventListener("cancel", onCancel);
    return () => {
      dialog.removeEventListener("cancel", onCancel);
      if (dialog.open && typeof dialog.close === "function") dialog.close();
    };
  }, []);

  return (
    <dialog ref={ref} className={`modal ${className}`.trim()} aria-labelledby={titleId}>
      <div className="modal-heading">
        <h2 id={titleId}>{title}</h2>
        <button type="button" className="icon-button" title={t("close")} aria-label={t("close")} onClick={onClose}>
          <X aria-hidden="true" size={16} />
        </button>
      </div>
      {children}
    </dialog>
  );
}
