/**
 * The import menu: one button per source, each with a title and a line on
 * what it brings in. The dialog closes before the chosen flow starts.
 */
import { useTranslation } from "react-i18next";
import type { MessageKey } from "../i18n";
import { ModalFrame } from "../ui/ModalFrame";

export interface ImportSource {
  title: MessageKey;
  description: MessageKey;
  disabled?: boolean;
  onChoose(): void;
}

export interface ImportAssetsDialogProps {
  sources: ImportSource[];
  /** A note under the sources, such as why some need the desktop app. */
  note?: MessageKey | null;
  onClose(): void;
}

export function ImportAssetsDialog({ sources, note = null, onClose }: ImportAssetsDialogProps) {
  const { t } = useTranslation();
  return (
    <ModalFrame title={t("importAssets")} onClose={onClose} className="import-assets-modal">
      <p className="modal-help">{t("importAssetsHint")}</p>
      <div className="import-sources">
        {sources.map((source) => (
          <button
            key={source.title}
            type="button"
            disabled={source.disabled}
            onClick={() => {
              onClose();
              source.onChoose();
            }}
          >
            <strong>{t(source.title)}</strong>
            <span>{t(source.description)}</span>
          </button>
        ))}
      </div>
      {note && <p className="modal-help">{t(note)}</p>}
    </ModalFrame>
  );
}
