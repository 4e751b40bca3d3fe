/**
 * Turns one image into a new project or a new layer: whole ("single"), or a
 * sprite sheet cut by cell size, by column and row counts, or by detected
 * sprites. The state and its rules live in import-dialog-model; this
 * component renders them, runs the detection worker and keeps only the
 * latest run's answer.
 */
import { useEffect, useLayoutEffect, useMemo, useRef, useState, type ChangeEvent, type FormEvent, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { NativeSelect } from "../ui/NativeSelect";
import { ModalFrame } from "../ui/ModalFrame";
import type { MessageKey } from "../i18n";
import { hexToPixel, pixelToHex, type Project } from "../model/document";
import {
  MAX_ADDED_BOXES,
  addCell,
  canImportSingle,
  canPlay,
  changeSettings,
  confirmImport,
  deleteCell,
  deriveImport,
  detectOptionsOf,
  detectionFinished,
  excludeAll,
  includeAll,
  initialImportState,
  nextIncluded,
  opaqueCorner,
  replaceCell,
  sortCells,
  stepCell,
  toggleIncluded,
  type ImportDialogState,
  type ImportSettings,
} from "./import-dialog-model";
import { cropRaster, type Raster, type SliceCell } from "./raster";
import { putPixels } from "./raster-canvas";
import { SlicePreview } from "./SlicePreview";
import { runSpriteDetect } from "./sprite-detect";
import "../styles/import.css";

export interface ImportDialogProps {
  image: Raster;
  canLayer: boolean;
  title?: string;
  /** Where a clipboard or pixelised image goes when it becomes a layer. */
  layerPlacement?: { x: number; y: number };
  /** A new project, or nothing: add the image as a layer of the current frame. */
  onConfirm(project?: Project): void;
  onClose(): void;
}

/** Texts a failed detection shows as they are; anything else is a failed detection. */
const DETECTION_FAILURES = ["spriteDetectInvalid", "spriteDetectNoisy", "Invalid raster dimensions"];

/** A number field passes what it holds: fractions included, an empty field as 0. */
function fieldNumber(event: ChangeEvent<HTMLInputElement>): number {
  return event.target.value.trim() === "" ? 0 : Number(event.target.value);
}

/** The largest a cell preview is drawn, and the most it is enlarged. */
const CROP_BOX = { width: 240, height: 140, zoom: 8 };

function CellCrop({ image, cell }: { image: Raster; cell: SliceCell }) {
  const canvasRef = useRef<HTMLCanvasElement>(null);
  const zoom = Math.min(CROP_BOX.zoom, CROP_BOX.width / cell.width, CROP_BOX.height / cell.height);
  // Drawn before the paint, so the crop never lags behind the caption beside it.
  useLayoutEffect(() => {
    if (!canvasRef.current) return;
    const crop = cropRaster(image, cell);
    putPixels(canvasRef.current, crop.pixels, crop.width, crop.height);
  }, [image, cell.x, cell.y, cell.width, cell.height]);
  return (
    <canvas
      ref={canvasRef}
      className="slice-crop"
      width={cell.width}
      height={cell.height}
      style={{ width: cell.width * zoom, height: cell.height * zoom }}
    />
  );
}

export default function ImportDialog({ image, canLayer, title, layerPlacement, onConfirm, onClose }: ImportDialogProps) {
  const { t } = useTranslation();
  const [state, setState] = useState<ImportDialogState>(() => initialImportState(image));
  const [detecting, setDetecting] = useState(false);
  const runRef = useRef<AbortController | null>(null);
  const { settings } = state;
  const derived = useMemo(() => deriveImport(image, state), [image, state]);
  const { automatic, cells, active, included } = derived;
  const playable = canPlay(derived);

  const stopDetection = () => {
    runRef.current?.abort();
    runRef.current = null;
    setDetecting(false);
  };
  // Closing the dialog ends a detection still running.
  useEffect(() => () => runRef.current?.abort(), []);

  const update = (patch: Partial<ImportSettings>) => {
    const change = changeSettings(image, state, patch);
    if (change.abortDetection) stopDetection();
    setState(change.state);
  };

  const detect = async () => {
    runRef.current?.abort();
    const run = new AbortController();
    runRef.current = run;
    setDetecting(true);
    setState((current) => ({ ...current, errorKey: null, playing: false }));
    try {
      const boxes = await runSpriteDetect(image, detectOptionsOf(settings), run.signal);
      if (runRef.current === run) setState((current) => detectionFinished(current, boxes));
    } catch (error) {
      if (runRef.current !== run) return;
      const text = error instanceof Error ? error.message : String(error);
      setState((current) => ({ ...current, errorKey: DETECTION_FAILURES.includes(text) ? text : "spriteDetectFailed" }));
    } finally {
      if (runRef.current === run) {
        runRef.current = null;
        setDetecting(false);
      }
    }
  };

  // Playback steps through the included cells at the chosen duration.
  useEffect(() => {
    if (!state.playing) return;
    if (!playable) {
      setState((current) => ({ ...current, playing: false }));
      return;
    }
    const timer = setTimeout(() => setState((current) => nextIncluded(current, cells.length)), settings.duration);
    return () => clearTimeout(timer);
  }, [state.playing, state.active, playable, cells.length, settings.duration]);

  const confirm = (event: FormEvent) => {
    event.preventDefault();
    if (!derived.valid || detecting) return;
    try {
      const outcome = confirmImport(image, state, canLayer);
      onConfirm("project" in outcome ? outcome.project : undefined);
    } catch {
      setState((current) => ({ ...current, errorKey: "importGridError" }));
    }
  };

  const numberInput = (label: MessageKey, value: number, min: number, max: number, onValue: (value: number) => void, disabled = false) => (
    <label className="field">
      {t(label)}
      <input
        type="number"
        min={min}
        max={max}
        step={1}
        disabled={disabled}
        value={Number.isNaN(value) ? "" : value}
        onChange={(event) => onValue(fieldNumber(event))}
      />
    </label>
  );
  type NumberKey = { [K in keyof ImportSettings]: ImportSettings[K] extends number ? K : never }[keyof ImportSettings];
  const numberField = (key: NumberKey, label: MessageKey, min: number, max: number) =>
    numberInput(label, settings[key], min, max, (value) => update({ [key]: value }));

  type ChoiceKey = "gridMode" | "background" | "order" | "alignment";
  const selectField = <K extends ChoiceKey>(key: K, label: MessageKey, options: [ImportSettings[K], MessageKey][]) => (
    <label className="field">
      {t(label)}
      <NativeSelect value={settings[key]} onChange={(event) => update({ [key]: event.target.value as ImportSettings[K] })}>
        {options.map(([value, text]) => (
          <option key={value} value={value}>
            {t(text)}
          </option>
        ))}
      </NativeSelect>
    </label>
  );

  const activeCell: SliceCell | undefined = cells[active];
  const editCell = (patch: Partial<SliceCell>) => {
    if (!activeCell) return;
    setState((current) => replaceCell(image, current, active, { ...activeCell, ...patch }));
  };
  const cellField = (key: keyof SliceCell, label: MessageKey, min: number, max: number) =>
    numberInput(label, activeCell ? activeCell[key] : 0, min, max, (value) => editCell({ [key]: value }), detecting);

  let footerMessage: ReactNode;
  if (derived.valid) {
    footerMessage = t("sliceSummary", { n: included.length, total: cells.length, w: derived.outputWidth, h: derived.outputHeight });
  } else {
    footerMessage = t(automatic && cells.length === 0 ? "sliceStartHint" : "sliceLimits");
  }

  const heading = title ?? t(layerPlacement ? "clipboardPasteImage" : "importTitle");
  const singleAllowed = canImportSingle(image);

  return (
    <ModalFrame title={heading} onClose={onClose} className="import-modal">
      <form className="import-form" onSubmit={confirm} noValidate>
        <p className="import-source-line">
          {image.name} · {image.width} × {image.height} px
        </p>
        <div className="import-body">
          <SlicePreview
            image={image}
            cells={cells}
            active={active}
            excluded={state.excluded}
            editable={automatic && !detecting}
            onSelect={(index) => setState((current) => ({ ...current, active: index }))}
            onChange={(index, cell) => setState((current) => replaceCell(image, current, index, cell))}
          />
          <div className="import-settings">
            <fieldset className="choice-group">
              <legend>{t("importMode")}</legend>
              <label className="check-field">
                <input type="radio" name="import-mode" checked={settings.mode === "single"} disabled={!singleAllowed} onChange={() => update({ mode: "single" })} />
                {t("importSingle")}
              </label>
              <label className="check-field">
                <input type="radio" name="import-mode" checked={settings.mode === "sheet"} onChange={() => update({ mode: "sheet" })} />
                {t("importSheet")}
              </label>
            </fieldset>

            {settings.mode === "sheet" && (
              <>
                {selectField("gridMode", "spriteGridMode", [
                  ["size", "spriteBySize"],
                  ["count", "spriteByCounts"],
                  ["auto", "sliceAuto"],
                ])}
                {automatic ? (
                  <>
                    {selectField("background", "sliceDetectionBackground", [
                      ["alpha", "sliceTransparent"],
                      ["color", "sliceSolidColor"],
                    ])}
                    {settings.background === "color" && (
                      <div className="field-pair">
                        <label className="field">
                          {t("sliceBackgroundColor")}
                          <input type="color" value={pixelToHex(settings.color)} onChange={(event) => update({ color: hexToPixel(event.target.value) })} />
                        </label>
                        <button type="button" className="slice-pick-corner" onClick={() => update({ color: opaqueCorner(image) })}>
                          {t("slicePickCorner")}
                        </button>
                        {numberField("tolerance", "sliceTolerance", 0, 128)}
                      </div>
                    )}
                    <div className="field-pair">
                      {numberField("alpha", "sliceAlpha", 0, 254)}
                      {numberField("minArea", "sliceMinArea", 1, 4096)}
                      {numberField("gap", "sliceMergeGap", 0, 32)}
                    </div>
                    <p className="modal-help">{t("sliceAutoHint")}</p>
                    <div className="button-row">
                      {detecting ? (
                        <>
                          <button type="button" disabled>
                            {t("sliceDetecting")}
                          </button>
                          <button type="button" onClick={stopDetection}>
                            {t("cancel")}
                          </button>
                        </>
                      ) : (
                        <button type="button" className="primary" onClick={() => void detect()}>
                          {t("sliceDetect")}
                        </button>
                      )}
                    </div>
                  </>
                ) : (
                  <>
                    <div className="field-pair">
                      {settings.gridMode === "count" ? (
                        <>
                          {numberField("columns", "spriteColumns", 1, 128)}
                          {numberField("rows", "spriteRows", 1, 128)}
                        </>
                      ) : (
                        <>
                          {numberField("frameWidth", "frameWidth", 1, 1024)}
                          {numberField("frameHeight", "frameHeight", 1, 1024)}
                        </>
                      )}
                    </div>
                    <div className="field-pair">
                      {numberField("marginX", "spriteMarginX", 0, 8192)}
                      {numberField("marginY", "spriteMarginY", 0, 8192)}
                    </div>
                    <div className="field-pair">
                      {numberField("spacingX", "spriteSpacingX", 0, 8192)}
                      {numberField("spacingY", "spriteSpacingY", 0, 8192)}
                    </div>
                    <label className="check-field">
                      <input type="checkbox" checked={settings.ignoreRemainder} onChange={(event) => update({ ignoreRemainder: event.target.checked })} />
                      {t("sliceIgnoreRemainder")}
                    </label>
                    {derived.remainder && (derived.remainder.x !== 0 || derived.remainder.y !== 0) && (
                      <p className="modal-help">{t("sliceRemainder", derived.remainder)}</p>
                    )}
                  </>
                )}
                <div className="field-pair">
                  {selectField("order", "spriteOrder", [
                    ["row", "spriteRowMajor"],
                    ["column", "spriteColumnMajor"],
                  ])}
                  {numberField("duration", "duration", 10, 10000)}
                </div>
                {automatic && (
                  <>
                    <div className="field-pair">
                      {selectField("alignment", "sliceAlignment", [
                        ["top-left", "sliceAlignTop"],
                        ["center", "sliceAlignCenter"],
                        ["bottom-center", "sliceAlignBottom"],
                      ])}
                      {numberField("padding", "slicePadding", 0, 32)}
                    </div>
                    <label className="check-field">
                      <input type="checkbox" checked={settings.removeBackground} onChange={(event) => update({ removeBackground: event.target.checked })} />
                      {t("sliceRemoveBackground")}
                    </label>
                    <p className="modal-help">{t("sliceOutputHint")}</p>
                  </>
                )}
              </>
            )}

            {settings.mode === "single" && (
              <fieldset className="choice-group">
                <legend>{t("importTarget")}</legend>
                <label className="check-field">
                  <input type="radio" name="import-target" checked={settings.target === "new"} onChange={() => update({ target: "new" })} />
                  {t("importNew")}
                </label>
                <label className="check-field">
                  <input type="radio" name="import-target" checked={settings.target === "layer"} disabled={!canLayer} onChange={() => update({ target: "layer" })} />
                  {t(layerPlacement ? "clipboardImportLayer" : "importLayer")}
                </label>
                {layerPlacement && settings.target === "layer" && <p className="modal-help">{t("clipboardPlacement", layerPlacement)}</p>}
              </fieldset>
            )}
          </div>
        </div>

        {activeCell && (
          <section className="import-cell" aria-label={t("spriteFramePreview")}>
            <div className="import-cell-heading">
              <strong>{t("frameNumber", { n: active + 1 })}</strong>
              <span>
                {activeCell.width} × {activeCell.height} px
              </span>
              {settings.mode === "sheet" && (
                <div className="button-row">
                  <button type="button" aria-label={t("previousImportFrame")} title={t("previousImportFrame")} onClick={() => setState((current) => stepCell(current, cells.length, -1))}>
                    ←
                  </button>
                  <button type="button" aria-label={t("nextImportFrame")} title={t("nextImportFrame")} onClick={() => setState((current) => stepCell(current, cells.length, 1))}>
                    →
                  </button>
                  <button type="button" disabled={!playable} onClick={() => setState((current) => ({ ...current, playing: !current.playing }))}>
                    {t(state.playing ? "sliceStop" : "slicePlay")}
                  </button>
                  <label className="check-field">
                    <input type="checkbox" checked={!state.excluded.has(active)} onChange={() => setState((current) => toggleIncluded(current, active))} />
                    {t("sliceIncludeCurrent")}
                  </label>
                </div>
              )}
            </div>
            <div className="import-cell-body">
              <CellCrop image={image} cell={activeCell} />
              {automatic && (
                <div className="import-cell-edit">
                  <div className="field-pair">
                    {cellField("x", "sliceX", 0, image.width - activeCell.width)}
                    {cellField("y", "sliceY", 0, image.height - activeCell.height)}
                  </div>
                  <div className="field-pair">
                    {cellField("width", "frameWidth", 1, image.width - activeCell.x)}
                    {cellField("height", "frameHeight", 1, image.height - activeCell.y)}
                  </div>
                </div>
              )}
            </div>
          </section>
        )}

        {automatic && (
          <div className="button-row">
            <button type="button" disabled={detecting || state.detected.length >= MAX_ADDED_BOXES} onClick={() => setState((current) => addCell(image, current))}>
              {t("sliceAdd")}
            </button>
            <button type="button" disabled={detecting || state.detected.length === 0} onClick={() => setState((current) => sortCells(current))}>
              {t("sliceSort")}
            </button>
            <button type="button" disabled={detecting || !activeCell} onClick={() => setState((current) => deleteCell(current))}>
              {t("sliceDelete")}
            </button>
          </div>
        )}

        {settings.mode === "sheet" && cells.length > 0 && (
          <section className="slice-frame-list" aria-label={t("sliceFrameList")}>
            <div className="slice-frame-list-heading">
              <strong>{t("sliceFrameList")}</strong>
              <button type="button" onClick={() => setState((current) => includeAll(current))}>
                {t("sliceSelectAll")}
              </button>
              <button type="button" onClick={() => setState((current) => excludeAll(current, cells.length))}>
                {t("sliceSelectNone")}
              </button>
            </div>
            <ol>
              {cells.map((_, index) => (
                <li key={index} className={index === active ? "active" : undefined}>
                  <input
                    type="checkbox"
                    aria-label={t("sliceIncludeCurrent")}
                    checked={!state.excluded.has(index)}
                    onChange={() => setState((current) => toggleIncluded(current, index))}
                  />
                  <button type="button" aria-pressed={index === active} onClick={() => setState((current) => ({ ...current, active: index }))}>
                    {t("spriteSelectFrame", { n: index + 1 })}
                  </button>
                </li>
              ))}
            </ol>
          </section>
        )}

        <div className="modal-footer">
          <p className="import-summary" role="status">
            {footerMessage}
          </p>
          {state.errorKey && <p className="error-message">{t(state.errorKey as MessageKey)}</p>}
          <div className="modal-actions">
            <button type="button" onClick={onClose}>
              {t("cancel")}
            </button>
            <button type="submit" className="primary" disabled={!derived.valid || detecting}>
              {t("importConfirm")}
            </button>
          </div>
        </div>
      </form>
    </ModalFrame>
  );
}
