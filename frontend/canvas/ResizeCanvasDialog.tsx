/**
 * Change the canvas size (padding or cropping around an anchor or a crop
 * rectangle) or scale the artwork, with a preview of any frame at the new
 * size. The rules of the fields live in resize-dialog-model; the root
 * applies the request and the dialog stays open if that fails.
 */
import { ChevronLeft, ChevronRight } from "lucide-react";
import { useMemo, useState, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import { ModalFrame } from "../ui/ModalFrame";
import { NativeSelect } from "../ui/NativeSelect";
import type { MessageKey } from "../i18n";
import { compositeFrame } from "../model/composite";
import { MAX_CANVAS_SIZE, MAX_DOCUMENT_PIXELS, type Project } from "../model/document";
import type { Selection } from "../model/engine";
import { contentBounds } from "../model/algorithms/bounds";
import { resizeCelPixels, type ResizeRequest } from "../model/algorithms/resize";
import { DialogPreview } from "./DialogPreview";
import {
  RESIZE_ANCHORS,
  SCALE_PRESETS,
  applyPreset,
  changeKeepRatio,
  changeMode,
  chooseAnchor,
  cropTo,
  editHeight,
  editWidth,
  fieldValue,
  initialResizeForm,
  judgeResize,
  resizeOffsets,
  type ResizeForm,
  type ResizeMode,
} from "./resize-dialog-model";
import "../styles/canvas.css";

export interface ResizeCanvasDialogProps {
  document: Project;
  /** The frame the preview starts on. */
  frameIndex: number;
  selection: Selection | null;
  onApply(request: ResizeRequest): void;
  onClose(): void;
}

export function ResizeCanvasDialog({ document, frameIndex, selection, onApply, onClose }: ResizeCanvasDialogProps) {
  const { t, i18n } = useTranslation();
  const [form, setForm] = useState<ResizeForm>(() => initialResizeForm(document));
  const [previewFrame, setPreviewFrame] = useState(frameIndex);
  const [compare, setCompare] = useState(false);
  const verdict = judgeResize(form, document);
  const { request, valid, unchanged } = verdict;
  const offsets = resizeOffsets(form, document);
  // The dialog is modal: the document it is given changes only when another one replaces it.
  const content = useMemo(() => contentBounds(document), [document]);
  const frameCount = document.frames.length;
  const shownFrame = Math.min(Math.max(0, previewFrame), frameCount - 1);
  const original = useMemo(() => compositeFrame(document, shownFrame), [document, shownFrame]);
  const requestKey = JSON.stringify(request);
  const resized = useMemo(
    () => (valid ? resizeCelPixels(original, document.width, document.height, request) : null),
    [original, valid, requestKey],
  );
  const pixels = compare ? original : resized;
  const shownWidth = compare ? document.width : request.width;
  const shownHeight = compare ? document.height : request.height;
  const grouped = (n: number) => n.toLocaleString(i18n.language);
  const error: MessageKey | null = !valid ? "resizeInvalid" : form.failed ? "resizeFailed" : null;

  const update = (change: (form: ResizeForm) => ResizeForm) => setForm((current) => change(current));

  const apply = (event: FormEvent) => {
    event.preventDefault();
    if (!valid || unchanged) return;
    try {
      onApply(request);
    } catch (failure) {
      console.error(failure);
      update((current) => ({ ...current, failed: true }));
    }
  };

  const sizeField = (key: "width" | "height") => (
    <label className="form-field">
      {t(key)}
      <input
        type="number"
        required
        min={1}
        max={MAX_CANVAS_SIZE}
        step={1}
        value={form[key]}
        onChange={(event) => {
          const value = fieldValue(event.target.value);
          update((current) => (key === "width" ? editWidth(current, document, value) : editHeight(current, document, value)));
        }}
      />
    </label>
  );

  return (
    <ModalFrame title={t("resizeTitle")} titleId="resize-title" onClose={onClose} className="resize-modal">
      <form className="resize-form" onSubmit={apply}>
        <div className="resize-body">
          <div className="resize-controls">
            <label className="form-field">
              {t("resizeMode")}
              <NativeSelect value={form.mode} onChange={(event) => update((current) => changeMode(current, document, event.target.value as ResizeMode))}>
                <option value="canvas">{t("resizeCanvas")}</option>
                <option value="scale">{t("resizeScale")}</option>
              </NativeSelect>
            </label>
            <p className="modal-help">{t(form.mode === "canvas" ? "resizeCanvasHelp" : "resizeScaleHelp")}</p>
            <div className="field-pair">
              {sizeField("width")}
              {sizeField("height")}
            </div>
            {form.mode === "scale" ? (
              <>
                <label className="check-field">
                  <input type="checkbox" checked={form.keepRatio} onChange={(event) => update((current) => changeKeepRatio(current, document, event.target.checked))} />
                  {t("resizeRatio")}
                </label>
                <div className="button-row resize-presets">
                  {SCALE_PRESETS.map((factor) => (
                    <button key={factor} type="button" onClick={() => update((current) => applyPreset(current, document, factor))}>
                      {factor}×
                    </button>
                  ))}
                </div>
              </>
            ) : (
              <>
                <div className="resize-anchor-field">
                  <span>{t("resizeAnchor")}</span>
                  <div className="resize-anchors" role="group" aria-label={t("resizeAnchor")}>
                    {RESIZE_ANCHORS.map((glyph, anchor) => {
                      const pressed = form.crop === null && form.anchor === anchor;
                      return (
                        <button
                          key={anchor}
                          type="button"
                          className={pressed ? "active" : undefined}
                          aria-pressed={pressed}
                          aria-label={t(`resizeAnchor${anchor}` as MessageKey)}
                          title={t(`resizeAnchor${anchor}` as MessageKey)}
                          onClick={() => update((current) => chooseAnchor(current, anchor))}
                        >
                          {glyph}
                        </button>
                      );
                    })}
                  </div>
                </div>
                <p className="resize-offset">{t("resizeOffset", { x: Number.isFinite(offsets.x) ? offsets.x : "—", y: Number.isFinite(offsets.y) ? offsets.y : "—" })}</p>
                <div className="button-row">
                  <button type="button" disabled={!selection} onClick={() => selection && update((current) => cropTo(current, selection))}>
                    {t("resizeCrop")}
                  </button>
                  <button type="button" disabled={!content} onClick={() => content && update((current) => cropTo(current, content))}>
                    {t("resizeCropContent")}
                  </button>
                </div>
                <p className="modal-help">{t("resizeCropHelp")}</p>
                <p className="modal-help">{t("resizeCropContentHelp")}</p>
              </>
            )}
            <p className="modal-help">{t("resizeScope", { frames: frameCount, layers: document.layers.length })}</p>
            <p className="resize-budget">{t("resizeBudget", { n: verdict.cells === null ? "—" : grouped(verdict.cells), max: grouped(MAX_DOCUMENT_PIXELS) })}</p>
            {verdict.trims && <p className="resize-warning">{t("resizeTrimWarning")}</p>}
            <p className="error-message" role="alert">
              {error ? t(error) : ""}
            </p>
          </div>
          <DialogPreview
            kind="resize"
            heading={t("resizeAfter")}
            label={t("resizePreview")}
            pixels={pixels}
            width={shownWidth}
            height={shownHeight}
            compare={compare}
            onCompare={setCompare}
            footer={
              <>
                <button type="button" className="icon-button" title={t("resizePreviousFrame")} aria-label={t("resizePreviousFrame")} disabled={shownFrame === 0} onClick={() => setPreviewFrame(shownFrame - 1)}>
                  <ChevronLeft aria-hidden="true" size={15} />
                </button>
                <span className="resize-preview-frame">
                  {t("frameNumber", { n: shownFrame + 1 })} / {frameCount} · {pixels ? `${shownWidth} × ${shownHeight} px` : "—"}
                </span>
                <button type="button" className="icon-button" title={t("resizeNextFrame")} aria-label={t("resizeNextFrame")} disabled={shownFrame >= frameCount - 1} onClick={() => setPreviewFrame(shownFrame + 1)}>
                  <ChevronRight aria-hidden="true" size={15} />
                </button>
              </>
            }
          />
        </div>
        <div className="modal-actions">
          <span className="resize-size">
            {document.width} × {document.height} → {valid ? `${request.width} × ${request.height}` : "—"} px
          </span>
          <button type="button" onClick={onClose}>
            {t("cancel")}
          </button>
          <button type="submit" className="primary" disabled={!valid || unchanged}>
            {t("resizeApply")}
          </button>
        </div>
      </form>
    </ModalFrame>
  );
}
