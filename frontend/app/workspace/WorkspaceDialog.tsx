/**
 * Sets the four layout values at once. The dialog edits a copy and saves it
 * against the stored text it opened with, so a layout changed meanwhile in
 * another window is reported, never overwritten.
 */
import { useTranslation } from "react-i18next";
import type { MessageKey } from "../../i18n";
import { FormFooter } from "../../ui/FormFooter";
import { ModalFrame } from "../../ui/ModalFrame";
import { useSettingsForm } from "../../ui/use-settings-form";
import {
  DEFAULT_WORKSPACE,
  INSPECTOR_MAX_WIDTH,
  INSPECTOR_MIN_WIDTH,
  TIMELINE_MAX_HEIGHT,
  TIMELINE_MIN_HEIGHT,
  isValidWorkspaceLayout,
  type WorkspaceLayout,
} from "./layout";

export interface WorkspaceDialogProps {
  layout: WorkspaceLayout;
  raw: string | null;
  warning: MessageKey | "";
  autoWidth: number;
  onClose(): void;
  onSave(layout: WorkspaceLayout, rawAtOpen: string | null): MessageKey | null;
}

/** An emptied number field is not a number, which makes the form invalid. */
const numberFromField = (text: string) => (text.trim() === "" ? Number.NaN : Number(text));

export function WorkspaceDialog({ layout, raw, warning, autoWidth, onClose, onSave }: WorkspaceDialogProps) {
  const { t } = useTranslation();
  const { edited, valid, message, change, replaceAll, submit } = useSettingsForm<WorkspaceLayout>({
    settings: layout,
    raw,
    warning,
    isValid: isValidWorkspaceLayout,
    invalidMessage: "workspaceInvalid",
    onSave,
    onClose,
  });

  return (
    <ModalFrame title={t("workspaceSettings")} onClose={onClose} className="workspace-modal">
      <form className="modal-form" onSubmit={submit} noValidate>
        <p className="modal-help">{t("workspaceHelp")}</p>
        <label className="check-field">
          <input type="checkbox" checked={edited.inspectorVisible} onChange={(event) => change({ inspectorVisible: event.target.checked })} />
          {t("workspaceShowInspector")}
        </label>
        <label className="field">
          {t("workspaceInspectorWidth")}
          <input
            type="number"
            min={INSPECTOR_MIN_WIDTH}
            max={INSPECTOR_MAX_WIDTH}
            step={1}
            disabled={!edited.inspectorVisible}
            value={edited.inspectorWidth === null ? autoWidth : Number.isNaN(edited.inspectorWidth) ? "" : edited.inspectorWidth}
            onChange={(event) => change({ inspectorWidth: numberFromField(event.target.value) })}
          />
        </label>
        <label className="check-field">
          <input type="checkbox" checked={edited.timelineVisible} onChange={(event) => change({ timelineVisible: event.target.checked })} />
          {t("workspaceShowTimeline")}
        </label>
        <label className="field">
          {t("workspaceTimelineHeight")}
          <input
            type="number"
            min={TIMELINE_MIN_HEIGHT}
            max={TIMELINE_MAX_HEIGHT}
            step={1}
            disabled={!edited.timelineVisible}
            value={Number.isNaN(edited.timelineHeight) ? "" : edited.timelineHeight}
            onChange={(event) => change({ timelineHeight: numberFromField(event.target.value) })}
          />
        </label>
        <div className="button-row">
          <button type="button" onClick={() => replaceAll({ ...DEFAULT_WORKSPACE })}>
            {t("workspaceReset")}
          </button>
          <button type="button" onClick={() => replaceAll({ ...edited, inspectorVisible: false, timelineVisible: false })}>
            {t("workspaceFocus")}
          </button>
        </div>
        <FormFooter message={message} submitLabel="workspaceApply" canSubmit={valid} onCancel={onClose} />
      </form>
    </ModalFrame>
  );
}
