/**
 * The notice above the canvas about recovery copies: copies other windows
 * left behind, copies that could not be read, or drafts that cannot be
 * written or listed at all.
 */
import { useTranslation } from "react-i18next";
import "../styles/recovery.css";

export interface RecoveryNoticeProps {
  /** Records of other windows' drafts. */
  recordCount: number;
  unreadable: number;
  truncated: boolean;
  /** The draft of this window could not be written, or the drafts could not be listed. */
  failed: boolean;
  busy: boolean;
  onView(): void;
  onRetry(): void;
}

export function RecoveryNotice({ recordCount, unreadable, truncated, failed, busy, onView, onRetry }: RecoveryNoticeProps) {
  const { t } = useTranslation();
  const offersView = recordCount > 0 || unreadable > 0 || truncated;
  if (!offersView && !failed) return null;
  const text = failed
    ? t("recoveryError")
    : unreadable > 0
      ? t("recoverySkipped", { n: unreadable })
      : t("recoveryFound", { n: recordCount });
  return (
    <div className="recovery-banner" role={failed ? "alert" : "status"}>
      <span>{text}</span>
      {offersView && (
        <button type="button" disabled={busy} onClick={onView}>
          {t("viewRecoveries")}
        </button>
      )}
      {(failed || unreadable > 0 || truncated) && (
        <button type="button" onClick={onRetry}>
          {t("retry")}
        </button>
      )}
    </div>
  );
}
