/**
 * The one dialog every export starts from: the format, the frames (all, the
 * selected ones or a tag's, in a playback direction) and the format's
 * options, with the output size and the reason an export cannot run yet. It
 * answers the format, the frames and the options; the root runs the export.
 */
import { useMemo, useState, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import "../styles/export.css";
import { isDesktop } from "../host/bridge";
import type { MessageKey } from "../i18n";
import type { Project, TagDirection } from "../model/document";
import { ChoiceSelect } from "../ui/ChoiceSelect";
import { ModalFrame } from "../ui/ModalFrame";
import { NativeSelect } from "../ui/NativeSelect";
import { allBlendNormal, MAX_ZIP_PREFIX_LENGTH } from "./compat-transform";
import {
  EXPORT_FORMATS,
  exportCheck,
  exportFrames,
  exportSize,
  exportWarnings,
  initialExportSettings,
  piskelFrameDuration,
  usesScope,
  withDirection,
  withScope,
  type ExportFormat,
  type ExportOptions,
  type ExportSettings,
} from "./export-choices";

export interface ExportDialogProps {
  project: Project;
  /** The engine's selected frame indices, ascending. */
  selected: readonly number[];
  activeTag: string | null;
  onClose(): void;
  onExport(format: ExportFormat, frames: number[], options: ExportOptions): void;
}

const DIRECTIONS: readonly [TagDirection, MessageKey][] = [
  ["forward", "directionForward"],
  ["reverse", "directionReverse"],
  ["pingpong", "directionPingpong"],
];

/** A whole-number field's text: empty reads as 0, which the checks refuse. */
const wholeFromText = (text: string) => Number(text);
/** A field whose empty text is not a number. */
const numberOrNaN = (text: string) => (text.trim() === "" ? Number.NaN : Number(text));
const fieldText = (value: number) => (Number.isNaN(value) ? "" : String(value));

export function ExportDialog({ project, selected, activeTag, onClose, onExport }: ExportDialogProps) {
  const { t } = useTranslation();
  const [settings, setSettings] = useState<ExportSettings>(() => initialExportSettings(project, activeTag));
  const change = (patch: Partial<ExportSettings>) => setSettings((current) => ({ ...current, ...patch }));
  const { format } = settings;

  const frames = useMemo(() => exportFrames(project, selected, settings), [project, selected, settings]);
  const pending = useMemo(() => exportCheck(project, frames, settings), [project, frames, settings]);
  const size = exportSize(project, frames, settings, pending);
  const warnings = useMemo(() => exportWarnings(project, frames, settings), [project, frames, settings]);
  const choice = EXPORT_FORMATS.find((candidate) => candidate.value === format)!;
  const sequence = usesScope(format);

  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (pending) return;
    const { format: _format, scope: _scope, direction: _direction, ...options } = settings;
    onExport(format, frames, options);
  };

  const numberField = (label: MessageKey, key: "columns" | "scale" | "padding" | "spacing", min: number, max: number, read = wholeFromText) => (
    <label className="field">
      {t(label)}
      <input type="number" min={min} max={max} step={1} value={fieldText(settings[key])} onChange={(event) => change({ [key]: read(event.target.value) })} />
    </label>
  );

  return (
    <ModalFrame title={t("exportTitle")} titleId="export-title" onClose={onClose} className="export-modal">
      <form className="modal-form" onSubmit={submit} noValidate>
        <div className="export-dialog-content">
          {/* Not a label: a click on the list, which renders inside, would activate the button again. */}
          <div className="field">
            {t("exportFormat")}
            <ChoiceSelect
              label={t("exportFormat")}
              value={format}
              options={EXPORT_FORMATS.map((option) => ({ value: option.value, label: t(option.label), disabled: option.desktopOnly && !isDesktop }))}
              onChange={(value) => change({ format: value as ExportFormat })}
            />
          </div>

          {sequence && (
            <div className="field-pair">
              <label className="field">
                {t("atlasScope")}
                <NativeSelect value={settings.scope} onChange={(event) => setSettings(withScope(settings, project, selected, event.target.value))}>
                  <option value="all">{t("atlasAllFrames", { n: project.frames.length })}</option>
                  <option value="selected">{t("atlasSelectedFrames", { n: selected.length })}</option>
                  {(project.tags ?? []).map((tag) => (
                    <option key={tag.id} value={`tag:${tag.id}`}>
                      {t("tagExportOption", { name: tag.name, n: tag.frameIds.length })}
                    </option>
                  ))}
                </NativeSelect>
              </label>
              <label className="field">
                {t("animationDirection")}
                <NativeSelect
                  value={settings.direction}
                  onChange={(event) => setSettings(withDirection(settings, project, selected, event.target.value as TagDirection))}
                >
                  {DIRECTIONS.map(([value, label]) => (
                    <option key={value} value={value}>
                      {t(label)}
                    </option>
                  ))}
                </NativeSelect>
              </label>
            </div>
          )}

          {(format === "sheet" || format === "atlas") && numberField("columns", "columns", 1, Math.max(1, frames.length))}

          {format === "atlas" && (
            <>
              <div className="field-pair">
                {numberField("atlasScale", "scale", 1, 8)}
                {numberField("atlasPadding", "padding", 0, 32)}
                {numberField("atlasSpacing", "spacing", 0, 32)}
              </div>
              <p className="modal-help">{t("atlasHint")}</p>
              <p className="modal-help">{t("atlasContents")}</p>
            </>
          )}

          {format === "zip" && (
            <>
              <div className="field-pair">
                {numberField("atlasScale", "scale", 1, 8, numberOrNaN)}
                <label className="field">
                  {t("zipPrefix")}
                  <input type="text" maxLength={MAX_ZIP_PREFIX_LENGTH} value={settings.zipPrefix} onChange={(event) => change({ zipPrefix: event.target.value })} />
                </label>
              </div>
              <label className="check-field">
                <input type="checkbox" checked={settings.zipSplitLayers} onChange={(event) => change({ zipSplitLayers: event.target.checked })} />
                {t("zipSplitLayers")}
              </label>
              {settings.zipSplitLayers && (
                <label className="check-field">
                  <input type="checkbox" checked={settings.zipUseLayerNames} onChange={(event) => change({ zipUseLayerNames: event.target.checked })} />
                  {t("zipLayerNames")}
                </label>
              )}
              <p className="modal-help">{t("zipFramesHelp")}</p>
              {settings.zipSplitLayers && <p className="compat-warning">{t("zipSplitHelp")}</p>}
            </>
          )}

          {format === "piskel" && (
            <>
              <div className="field-pair">
                <label className="field">
                  {t("piskelExportMode")}
                  <NativeSelect value={settings.piskelMode} onChange={(event) => change({ piskelMode: event.target.value as ExportSettings["piskelMode"] })}>
                    <option value="layers" disabled={!allBlendNormal(project)}>
                      {t("piskelLayersMode")}
                    </option>
                    <option value="flatten">{t("piskelFlattenMode")}</option>
                  </NativeSelect>
                </label>
                <label className="field">
                  {t("piskelFps")}
                  <input
                    type="number"
                    min={0.1}
                    max={100}
                    step="any"
                    value={fieldText(settings.piskelFps)}
                    onChange={(event) => change({ piskelFps: numberOrNaN(event.target.value) })}
                  />
                </label>
              </div>
              <p className="modal-help">{t("piskelExportHelp", { n: project.frames.length, duration: piskelFrameDuration(settings.piskelFps) })}</p>
            </>
          )}

          {format === "vintra" && <p className="modal-help">{t("vintraProjectHelp")}</p>}
          {format === "c" && <p className="modal-help">{t("cExportHelp")}</p>}
          {format === "gif" && <p className="modal-help">{t("gifHint")}</p>}

          <p className="export-size">
            {t("exportSize")}：{size ? `${size.width} × ${size.height}` : "—"} px
          </p>
          {format !== "current" && <p className="modal-help">{t("tagFrameCount", { n: frames.length })}</p>}
          {sequence && <p className="modal-help">{t("directionExportHelp")}</p>}
          {format !== "vintra" && format !== "piskel" && <p className="modal-help">{t("exportHint")}</p>}
          {warnings.map((warning) => (
            <p key={warning.key} className="compat-warning" role={warning.status ? "status" : undefined}>
              {t(warning.key)}
            </p>
          ))}
          {!isDesktop && <p className="compat-warning">{t("atlasDesktopOnly")}</p>}
          <p className="error-message" role="alert">
            {pending ? t(pending) : ""}
          </p>
        </div>
        <div className="modal-actions">
          <button type="button" onClick={onClose}>
            {t("cancel")}
          </button>
          <button type="submit" className="primary" disabled={pending !== null}>
            {t(choice.action)}
          </button>
        </div>
      </form>
    </ModalFrame>
  );
}
