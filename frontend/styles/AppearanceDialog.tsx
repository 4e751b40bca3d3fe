/**
 * Chooses theme, accent, canvas backdrop and grid. Every valid change is shown
 * live in the whole editor (and the detached preview) through `onPreview`;
 * closing without saving restores the stored look.
 */
import { useEffect, useRef } from "react";
import { useTranslation } from "react-i18next";
import type { MessageKey } from "../i18n";
import { ChoiceSelect } from "../ui/ChoiceSelect";
import { FormFooter } from "../ui/FormFooter";
import { ModalFrame } from "../ui/ModalFrame";
import { useSettingsForm } from "../ui/use-settings-form";
import { DEFAULT_APPEARANCE, isValidAppearance, type AppearanceSettings } from "./appearance";

export interface AppearanceDialogProps {
  settings: AppearanceSettings;
  raw: string | null;
  warning: MessageKey | "";
  onPreview(settings: AppearanceSettings | null): void;
  onSave(settings: AppearanceSettings, rawAtOpen: string | null): MessageKey | null;
  onClose(): void;
}

/** The little sprite drawn on the transparency sample: rows of a 6 x 6 mark, "#" opaque. */
const SAMPLE_SPRITE = ["..##..", ".####.", "##..##", "######", "#....#", "#....#"];

export default function AppearanceDialog({ settings, raw, warning, onPreview, onSave, onClose }: AppearanceDialogProps) {
  const { t } = useTranslation();
  const { edited, valid, message, change, replaceAll, submit } = useSettingsForm<AppearanceSettings>({
    settings,
    raw,
    warning,
    isValid: isValidAppearance,
    invalidMessage: "appearanceInvalid",
    onSave,
    onClose,
  });
  const previewRef = useRef(onPreview);
  previewRef.current = onPreview;
  // The editor already shows the settings the dialog opens with. Previewing them
  // anyway re-rendered the whole editor and restyled every element on the frame
  // that shows the dialog, which made the opening slow.
  const openedWith = useRef(edited);

  useEffect(() => {
    if (valid && edited !== openedWith.current) previewRef.current(edited);
  }, [edited, valid]);

  // Whatever way the dialog goes, the editor returns to the stored look unless a save replaced it.
  useEffect(() => () => previewRef.current(null), []);

  const choice = <K extends keyof AppearanceSettings>(key: K, labelKey: MessageKey, options: [AppearanceSettings[K], MessageKey][]) => (
    <label className="field">
      <span>{t(labelKey)}</span>
      <ChoiceSelect
        label={t(labelKey)}
        value={String(edited[key])}
        options={options.map(([value, label]) => ({ value: String(value), label: t(label) }))}
        onChange={(value) => change({ [key]: key === "checkerSize" ? Number(value) : value } as Partial<AppearanceSettings>)}
      />
    </label>
  );

  return (
    <ModalFrame title={t("appearanceSettings")} onClose={onClose} className="appearance-modal">
      <form className="modal-form" onSubmit={submit} noValidate>
        <p className="modal-help">{t("appearancePreviewHint")}</p>
        <div className="field-pair">
          {choice("theme", "appearanceTheme", [
            ["dark", "appearanceDark"],
            ["light", "appearanceLight"],
            ["system", "appearanceSystem"],
          ])}
          {choice("accent", "appearanceAccent", [
            ["green", "appearanceGreen"],
            ["blue", "appearanceBlue"],
            ["violet", "appearanceViolet"],
            ["amber", "appearanceAmber"],
          ])}
        </div>
        <div className="appearance-sample" aria-hidden="true">
          <span className="appearance-sample-icon">V</span>
          <span className="appearance-sample-text">
            <strong>vintra</strong>
            <span>{t("appearanceSample")}</span>
          </span>
          <span className="appearance-sample-tag">Aa</span>
        </div>
        <h3>{t("appearanceCanvas")}</h3>
        {choice("canvasBackground", "appearanceCanvasBackground", [
          ["checker", "appearanceChecker"],
          ["solid", "appearanceSolid"],
        ])}
        {edited.canvasBackground === "checker" ? (
          <div className="field-pair">
            {choice("checkerTone", "appearanceCheckerTone", [
              ["dark", "appearanceDarkChecker"],
              ["light", "appearanceLightChecker"],
            ])}
            {choice("checkerSize", "appearanceCheckerSize", [
              [4, "appearanceCheckerSmall"],
              [8, "appearanceCheckerMedium"],
              [16, "appearanceCheckerLarge"],
            ])}
          </div>
        ) : (
          <label className="field color-field">
            <span>{t("appearanceCanvasColor")}</span>
            <input type="color" value={edited.canvasColor} onChange={(event) => change({ canvasColor: event.target.value })} />
          </label>
        )}
        <div className="appearance-canvas-sample">
          <svg className="appearance-sprite" viewBox="0 0 6 6" aria-hidden="true" shapeRendering="crispEdges">
            {SAMPLE_SPRITE.flatMap((row, y) =>
              [...row].map((cell, x) => (cell === "#" ? <rect key={`${x}-${y}`} x={x} y={y} width={1} height={1} /> : null)),
            )}
          </svg>
          <span>{t("appearanceTransparency")}</span>
        </div>
        <h3>{t("appearanceGrid")}</h3>
        <div className="field-pair">
          {choice("gridStyle", "appearanceGridStyle", [
            ["lines", "appearanceGridLines"],
            ["dots", "appearanceGridDots"],
          ])}
          <label className="field color-field">
            <span>{t("appearanceGridColor")}</span>
            <input type="color" value={edited.gridColor} onChange={(event) => change({ gridColor: event.target.value })} />
          </label>
        </div>
        <label className="field">
          <span>{t("appearanceGridOpacity", { n: edited.gridOpacity })}</span>
          <input
            type="range"
            min={0}
            max={100}
            step={1}
            aria-label={t("appearanceGridOpacityLabel")}
            value={edited.gridOpacity}
            onChange={(event) => change({ gridOpacity: Number(event.target.value) })}
          />
        </label>
        <div className="appearance-grid-sample" aria-hidden="true" />
        <p className="modal-help">{t("appearanceGridHint")}</p>
        <div className="button-row">
          <button type="button" onClick={() => replaceAll({ ...DEFAULT_APPEARANCE })}>
            {t("appearanceReset")}
          </button>
        </div>
        <FormFooter message={message} messageClassName="appearance-message" submitLabel="appearanceSave" canSubmit={valid} onCancel={onClose} />
      </form>
    </ModalFrame>
  );
}
