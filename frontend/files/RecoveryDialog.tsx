/**
 * The list of recovery copies other windows left behind, each to restore as
 * a new unsaved project or to delete after a confirmation. The owner runs the
 * actions; the dialog only reports the choice.
 */
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { currentLanguage } from "../i18n";
import { ModalFrame } from "../ui/ModalFrame";
import { DEFAULT_PROJECT_NAME } from "../model/document";
import type { RecoveryRecord } from "./recovery-types";
import "../styles/recovery.css";

export interface RecoveryDialogProps {
  records: readonly RecoveryRecord[];
  unreadable: number;
  truncated: boolean;
  busy: boolean;
  onRestore(id: string): void;
  onRemove(id: string): void;
  onClose(): void;
}

export function RecoveryDialog({ records, unreadable, truncated, busy, onRestore, onRemove, onClose }: RecoveryDialogProps) {
  const { t } = useTranslation();
  const [confirming, setConfirming] = useState<string | null>(null);

  const when = new Intl.DateTimeFormat(currentLanguage(), { dateStyle: "short", timeStyle: "short" });

  return (
    <ModalFrame title={t("recoveryTitle")} titleId="recovery-title" className="recovery-modal" busy={busy} headingClose={false} onClose={onClose}>
      <p className="modal-body">{t("recoveryExplanation")}</p>
      {unreadable > 0 && (
        <p className="recovery-warning" role="status">
          {t("recoverySkipped", { n: unreadable })}
        </p>
      )}
      {truncated && <p className="recovery-warning">{t("recoveryTruncated")}</p>}
      {records.length === 0 ? (
        <p className="modal-body">{t("noRecoveries")}</p>
      ) : (
        <ul className="recovery-list">
          {records.map((record) => (
            <li key={record.id} className="recovery-record">
              <div className="recovery-record-text">
                <strong>{record.name === DEFAULT_PROJECT_NAME ? t("untitled") : record.name}</strong>
                <time dateTime={new Date(record.updatedAt).toISOString()}>{when.format(record.updatedAt)}</time>
              </div>
              <div className="recovery-record-actions">
                {confirming === record.id ? (
                  <>
                    <p>{t("deleteRecoveryConfirm")}</p>
                    <button type="button" disabled={busy} onClick={() => setConfirming(null)}>
                      {t("cancel")}
                    </button>
                    <button
                      type="button"
                      className="danger"
                      disabled={busy}
                      onClick={() => {
                        setConfirming(null);
                        onRemove(record.id);
                      }}
                    >
                      {t("deleteRecovery")}
                    </button>
                  </>
                ) : (
                  <>
                    <button type="button" disabled={busy} onClick={() => setConfirming(record.id)}>
                      {t("deleteRecovery")}
                    </button>
                    <button type="button" className="primary" disabled={busy} onClick={() => onRestore(record.id)}>
                      {t("restoreRecovery")}
                    </button>
                  </>
                )}
              </div>
            </li>
          ))}
        </ul>
      )}
      <div className="modal-actions">
        <button type="button" disabled={busy} onClick={onClose}>
          {t("close")}
        </button>
      </div>
    </ModalFrame>
  );
}
