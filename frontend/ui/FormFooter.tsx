/**
 * The end of a settings form: the line that reports why the form cannot be
 * saved (kept in place while empty so the dialog does not jump), then Cancel
 * and the submit button.
 */
import { useTranslation } from "react-i18next";
import type { MessageKey } from "../i18n";

export interface FormFooterProps {
  message: MessageKey | null;
  submitLabel: MessageKey;
  canSubmit?: boolean;
  messageClassName?: string;
  onCancel(): void;
}

export function FormFooter({ message, submitLabel, canSubmit = true, messageClassName = "", onCancel }: FormFooterProps) {
  const { t } = useTranslation();
  return (
    <div className="modal-footer">
      <p className={`error-message ${messageClassName}`.trim()} role="status">
        {message ? t(message) : ""}
      </p>
      <div className="modal-actions">
        <button type="button" onClick={onCancel}>
          {t("cancel")}
        </button>
        <button type="submit" className="primary" disabled={!canSubmit}>
          {t(submitLabel)}
        </button>
      </div>
    </div>
  );
}
