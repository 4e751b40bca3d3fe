/**
 * The onion-skin settings dialog: edits a copy, applies it only when valid,
 * and keeps a refused save's message open so the user can reopen and see
 * another window's values.
 */
import { useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import type { MessageKey } from "../i18n";
import { ModalFrame } from "../ui/ModalFrame";
import { DEFAULT_ONION, isValidOnionSettings, type OnionSettings, type OnionStyle } from "./overlays";
import "../styles/canvas.css";

export interface OnionSettingsDialogProps {
  settings: OnionSettings;
  raw: string | null;
  warning: MessageKey | "";
  onSave(settings: OnionSettings, rawAtOpen: string | null): MessageKey | null;
  onClose(): void;
}

/** The dialog's copy: number fields may be empty while typing. */
interface Draft {
  previous: number | "";
  next: number | "";
  opacity: number;
  style: OnionStyle;
}

function countField(text: string): number | "" {
  if (text.trim() === "") return "";
  const value = Number(text);
  return Number.isFinite(value) ? value : "";
}

export function OnionSettingsDialog({ settings, raw, warning, onSave, onClose }: OnionSettingsDialogProps) {
  const { t } = useTranslation();
  const [draft, setDraft] = useState<Draft>(() => ({ ...settings }));
  const rawAtOpen = useRef(raw);
  const [saveError, setSaveError] = useState<MessageKey | null>(null);
  const valid = isValidOnionSettings(draft);
  const error: MessageKey | "" = saveError ?? (warning || (valid ? "" : "onionInvalid"));

  const apply = () => {
    if (!isValidOnionSettings(draft)) return;
    const answer = onSave({ ...draft }, rawAtOpen.current);
    if (answer) setSaveError(answer);
    else onClose();
  };

  const countInput = (key: "previous" | "next", labelKey: MessageKey) => (
    <label className="onion-field">
      {t(labelKey)}
      <input
        type="number"
        required
        min={0}
        max={3}
        step={1}
        value={draft[key]}
        onChange={(event) => setDraft({ ...draft, [key]: countField(event.target.value) })}
      />
    </label>
  );

  return (
    <ModalFrame title={t("onionSettings")} onClose={onClose} className="onion-modal">
      {countInput("previous", "onionPrevious")}
      {countInput("next", "onionNext")}
      <label className="onion-field">
        {t("onionOpacity", { n: draft.opacity })}
        <input
          type="range"
          min={1}
          max={80}
          step={1}
          value={draft.opacity}
          aria-label={t("onionOpacityLabel")}
          onChange={(event) => setDraft({ ...draft, opacity: Number(event.target.value) })}
        />
      </label>
      <label className="onion-field">
        {t("onionStyle")}
        <select value={draft.style} onChange={(event) => setDraft({ ...draft, style: event.target.value as OnionStyle })}>
          <option value="tinted">{t("onionTinted")}</option>
          <option value="original">{t("onionOriginal")}</option>
        </select>
      </label>
      <p className="modal-help">{t("onionHelp")}</p>
      <p className="modal-help">{t("onionExportHelp")}</p>
      <p className="onion-error" role="status">
        {error ? t(error) : ""}
      </p>
      <div className="modal-actions">
        <button
          type="button"
          onClick={() => {
            setDraft({ ...DEFAULT_ONION });
            setSaveError(null);
          }}
        >
          {t("onionReset")}
        </button>
        <button type="button" onClick={onClose}>
          {t("cancel")}
        </button>
        <button type="button" className="primary" disabled={!valid} onClick={apply}>
          {t("onionApply")}
        </button>
      </div>
    </ModalFrame>
  );
}
