/**
 * The system clipboard dialog of the header: copy the current frame's
 * visible image, or its selection, to other programs, or paste theirs.
 */
import { ClipboardPaste, Copy, SquareDashed } from "lucide-react";
import { useTranslation } from "react-i18next";
import { ModalFrame } from "../ui/ModalFrame";

export interface SystemClipboardDialogProps {
  hasSelection: boolean;
  /** The current chords of the clipboard commands, for the dialog's key help. */
  chords: { copyImage: string; pasteImage: string; copy: string; paste: string };
  onCopy(selectionOnly: boolean): void;
  onPaste(): void;
  onClose(): void;
}

export function SystemClipboardDialog({ hasSelection, chords, onCopy, onPaste, onClose }: SystemClipboardDialogProps) {
  const { t } = useTranslation();
  return (
    <ModalFrame title={t("systemClipboard")} onClose={onClose} className="clipboard-modal">
      <p className="modal-body">{t("clipboardHint")}</p>
      <div className="clipboard-actions">
        <button type="button" onClick={() => onCopy(false)}>
          <Copy aria-hidden="true" size={15} />
          {t("clipboardCopyFrame")}
        </button>
        <button type="button" disabled={!hasSelection} onClick={() => onCopy(true)}>
          <SquareDashed aria-hidden="true" size={15} />
          {t("clipboardCopySelection")}
        </button>
        <button type="button" className="primary" onClick={onPaste}>
          <ClipboardPaste aria-hidden="true" size={15} />
          {t("clipboardPasteImage")}
        </button>
      </div>
      <p className="modal-help clipboard-shortcuts">{t("clipboardShortcuts", chords)}</p>
    </ModalFrame>
  );
}
