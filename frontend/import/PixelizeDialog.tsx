/**
 * Turns a reference image into pixel art: the user picks the size, the
 * resampling, automatic colours or the current palette, the colour count and
 * dithering, and sees the result live. Each change waits a moment for the
 * next keystroke, then runs after the previous run has finished, so typing a
 * number never stacks up work; a run for options that changed meanwhile is
 * aborted and its result never shown.
 */
import { useEffect, useMemo, useRef, useState, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import { writeRgba } from "../canvas/surface";
import { isDesktop } from "../host/bridge";
import type { MessageKey } from "../i18n";
import { MAX_CANVAS_SIZE } from "../model/document";
import { isIntegerIn } from "../model/values";
import { ChoiceSelect } from "../ui/ChoiceSelect";
import { ModalFrame } from "../ui/ModalFrame";
import { fitPixelSize, resizePixelSource, type FitAxis, type PixelSource } from "./pixel-source";
import { MAX_PALETTE_COLORS } from "../panels/palette-library";
import {
  MIN_PIXELIZE_COLORS,
  validatePixelizeOptions,
  type PixelizeMethod,
  type PixelizeOptions,
  type PixelizeResult,
} from "./pixelize";
import type { Raster } from "./raster";
import { runPixelize } from "./run-pixelize";
import "../styles/pixelize.css";

export interface PixelizeDialogProps {
  source: PixelSource;
  /** The active palette's colours, "#rrggbb". */
  palette: readonly string[];
  onClose(): void;
  onConfirm(image: Raster): void;
}

type ColorMode = "auto" | "current";

/** How long the options must stay unchanged before a run starts. */
export const PIXELIZE_DEBOUNCE_MS = 200;
/** The longest side the defaults give, so a first result comes quickly. */
const DEFAULT_LONGEST_SIDE = 128;
const DEFAULT_COLOR_LIMIT = 16;
/** Room for each preview, in screen pixels, and the largest zoom. */
const PREVIEW_WIDTH = 220;
const PREVIEW_HEIGHT = 180;
const PREVIEW_MAX_ZOOM = 12;

/** The value of a whole-number field; NaN when it holds anything else. */
function wholeNumber(text: string): number {
  const value = text.trim() === "" ? Number.NaN : Number(text);
  return Number.isInteger(value) ? value : Number.NaN;
}

function defaultSize(source: PixelSource): { width: number; height: number } {
  const f = Math.min(1, DEFAULT_LONGEST_SIDE / Math.max(source.width, source.height));
  return { width: Math.max(1, Math.round(source.width * f)), height: Math.max(1, Math.round(source.height * f)) };
}

function failureKey(failure: unknown): MessageKey {
  const text = failure instanceof Error ? failure.message : String(failure);
  return text === "pixelOptionsInvalid" || text === "pixelSourceExpired" ? text : "pixelConversionFailed";
}

function optionsValid(options: PixelizeOptions): boolean {
  try {
    validatePixelizeOptions(options);
    return true;
  } catch {
    return false;
  }
}

/** A raster shown at min(12, 220 / width, 180 / height) times its size. */
function RasterPreview({ image, label, stale = false }: { image: Raster; label: string; stale?: boolean }) {
  const ref = useRef<HTMLCanvasElement>(null);
  useEffect(() => {
    const context = ref.current?.getContext("2d");
    if (!context) return;
    const data = context.createImageData(image.width, image.height);
    writeRgba(new Uint32Array(data.data.buffer), image.pixels, 0, image.pixels.length);
    context.putImageData(data, 0, 0);
  }, [image]);
  const zoom = Math.min(PREVIEW_MAX_ZOOM, PREVIEW_WIDTH / image.width, PREVIEW_HEIGHT / image.height);
  return (
    <canvas
      ref={ref}
      className={`pixel-image pixelize-canvas${stale ? " stale" : ""}`}
      width={image.width}
      height={image.height}
      style={{ width: image.width * zoom, height: image.height * zoom }}
      role="img"
      aria-label={label}
    />
  );
}

interface KeptResult {
  key: string;
  result: PixelizeResult;
}

export function PixelizeDialog({ source, palette, onClose, onConfirm }: PixelizeDialogProps) {
  const { t } = useTranslation();
  const initial = useMemo(() => defaultSize(source), [source]);
  const [widthText, setWidthText] = useState(String(initial.width));
  const [heightText, setHeightText] = useState(String(initial.height));
  const [keepRatio, setKeepRatio] = useState(true);
  const [method, setMethod] = useState<PixelizeMethod>("smooth");
  const [colorMode, setColorMode] = useState<ColorMode>("auto");
  const [limitText, setLimitText] = useState(String(DEFAULT_COLOR_LIMIT));
  const [dither, setDither] = useState(false);
  const [kept, setKept] = useState<KeptResult | null>(null);
  const [error, setError] = useState<MessageKey | null>(null);

  const options: PixelizeOptions = {
    width: wholeNumber(widthText),
    height: wholeNumber(heightText),
    method,
    colors: wholeNumber(limitText),
    palette: colorMode === "current" ? [...palette] : null,
    dither,
  };
  const key = JSON.stringify(options);
  const valid = optionsValid(options);

  // The latest options, for the run that starts once the wait is over.
  const latest = useRef({ options, key });
  latest.current = { options, key };
  // Runs follow one another: each starts when the one before has settled.
  const chain = useRef<Promise<void>>(Promise.resolve());

  useEffect(() => {
    setError(null);
    if (!valid) return;
    const controller = new AbortController();
    const { options: runOptions, key: runKey } = latest.current;
    const timer = setTimeout(() => {
      chain.current = chain.current.then(async () => {
        if (controller.signal.aborted) return;
        try {
          const resampled = await resizePixelSource(source, runOptions);
          controller.signal.throwIfAborted();
          const result = await runPixelize(resampled, runOptions, source.id === undefined, controller.signal);
          if (!controller.signal.aborted) setKept({ key: runKey, result });
        } catch (failure) {
          if (controller.signal.aborted) return;
          console.error(failure);
          setError(failureKey(failure));
        }
      });
    }, PIXELIZE_DEBOUNCE_MS);
    return () => {
      clearTimeout(timer);
      controller.abort();
    };
  }, [source, key, valid]);

  // The result for exactly the options shown, if there is one yet.
  const currentResult = valid && kept !== null && kept.key === key ? kept.result : null;
  const current = currentResult !== null;

  const editSize = (axis: FitAxis, text: string) => {
    const value = wholeNumber(text);
    if (keepRatio && isIntegerIn(value, 1, MAX_CANVAS_SIZE)) {
      const fitted = fitPixelSize(source.width, source.height, value, axis);
      setWidthText(String(fitted.width));
      setHeightText(String(fitted.height));
      return;
    }
    if (axis === "width") setWidthText(text);
    else setHeightText(text);
  };

  const toggleKeepRatio = (on: boolean) => {
    setKeepRatio(on);
    const width = wholeNumber(widthText);
    if (on && isIntegerIn(width, 1, MAX_CANVAS_SIZE)) setHeightText(String(fitPixelSize(source.width, source.height, width, "width").height));
  };

  const changeColorMode = (mode: ColorMode) => {
    setColorMode(mode);
    if (!isIntegerIn(wholeNumber(limitText), MIN_PIXELIZE_COLORS, MAX_PALETTE_COLORS)) setLimitText(String(DEFAULT_COLOR_LIMIT));
  };

  const status: string = !valid
    ? t("pixelOptionsInvalid")
    : error
      ? t(error)
      : currentResult
        ? t("pixelSummary", { w: currentResult.image.width, h: currentResult.image.height, n: currentResult.colors })
        : t("pixelProcessing");

  const apply = (event: FormEvent) => {
    event.preventDefault();
    if (currentResult && !error) onConfirm(currentResult.image);
  };

  const sizeField = (axis: FitAxis, label: MessageKey, text: string) => (
    <label className="field">
      {t(label)}
      <input type="number" min={1} max={MAX_CANVAS_SIZE} step={1} value={text} onChange={(event) => editSize(axis, event.target.value)} />
    </label>
  );

  return (
    <ModalFrame title={t("pixelizeTitle")} onClose={onClose} className="pixelize-modal">
      <p className="pixelize-source">
        {source.name} · {source.width} × {source.height} px
      </p>
      <form className="modal-form pixelize-form" onSubmit={apply} noValidate>
        <div className="pixelize-previews">
          <figure className="pixelize-preview">
            <figcaption>{t("pixelOriginal")}</figcaption>
            <div className="pixelize-frame">
              <RasterPreview image={source.preview} label={t("pixelOriginal")} />
            </div>
          </figure>
          <figure className="pixelize-preview">
            <figcaption>{t("pixelResult")}</figcaption>
            <div className="pixelize-frame">
              {kept ? (
                <RasterPreview image={kept.result.image} label={t("pixelResult")} stale={!current} />
              ) : (
                <span className="pixelize-waiting">{t("pixelProcessing")}</span>
              )}
            </div>
          </figure>
        </div>
        <div className="field-pair">
          {sizeField("width", "pixelWidth", widthText)}
          {sizeField("height", "pixelHeight", heightText)}
        </div>
        <label className="check-field">
          <input type="checkbox" checked={keepRatio} onChange={(event) => toggleKeepRatio(event.target.checked)} />
          {t("pixelKeepRatio")}
        </label>
        <div className="field-pair">
          <div className="field">
            {t("pixelResizeMethod")}
            <ChoiceSelect
              label={t("pixelResizeMethod")}
              value={method}
              options={[
                { value: "smooth", label: t("pixelSmooth") },
                { value: "nearest", label: t("pixelNearest") },
              ]}
              onChange={(value) => setMethod(value as PixelizeMethod)}
            />
          </div>
          <div className="field">
            {t("pixelColorMode")}
            <ChoiceSelect
              label={t("pixelColorMode")}
              value={colorMode}
              options={[
                { value: "auto", label: t("pixelAutoColors") },
                { value: "current", label: t("pixelCurrentPalette") },
              ]}
              onChange={(value) => changeColorMode(value as ColorMode)}
            />
          </div>
        </div>
        <div className="field-pair">
          <label className="field">
            {t("pixelColorLimit")}
            <input
              type="number"
              min={MIN_PIXELIZE_COLORS}
              max={MAX_PALETTE_COLORS}
              step={1}
              disabled={colorMode === "current"}
              value={colorMode === "current" ? palette.length : limitText}
              onChange={(event) => setLimitText(event.target.value)}
            />
          </label>
          <label className="check-field pixelize-dither">
            <input type="checkbox" checked={dither} onChange={(event) => setDither(event.target.checked)} />
            {t("pixelDither")}
          </label>
        </div>
        <p className="modal-help">{t("pixelHint")}</p>
        {!isDesktop && <p className="modal-help">{t("pixelBrowserHint")}</p>}
        <div className="modal-footer">
          <p className={`pixelize-status${valid && !error ? "" : " error-message"}`} role="status">
            {status}
          </p>
          <div className="modal-actions">
            <button type="button" onClick={onClose}>
              {t("cancel")}
            </button>
            <button type="submit" className="primary" disabled={!current || error !== null}>
              {t("pixelApply")}
            </button>
          </div>
        </div>
      </form>
    </ModalFrame>
  );
}
