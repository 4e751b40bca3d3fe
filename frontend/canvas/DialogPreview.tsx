/**
 * The preview pane of the canvas dialogs (cel operations, resize, batch
 * transform): one frame drawn pixel for pixel on a canvas, scaled to fill
 * the measured stage, a zoom range on top of that scale, and the "compare
 * original" switch whose state the dialog owns (it decides what is drawn).
 */
import { useEffect, useLayoutEffect, useRef, useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { commandLabel } from "../keys/shortcut-labels";
import { NativeSelect } from "../ui/NativeSelect";
import { writeRgba } from "./surface";

/** The stage is taken to be this big until it has been measured. */
const UNMEASURED_STAGE = { width: 400, height: 300 };
/** Room left around the surface inside the stage, in CSS pixels. */
const STAGE_MARGIN = 32;
export const PREVIEW_ZOOM = { min: 1, max: 4, step: 0.25 };

/**
 * CSS pixels per document pixel. The cel-operation and batch-transform
 * previews enlarge at most 32 times and never vanish (0.01); the resize
 * preview enlarges up to 64 times, and its surface keeps at least 1 CSS
 * pixel a side where it is drawn.
 */
export function previewScale(kind: "cel" | "resize", stage: { width: number; height: number }, width: number, height: number, zoom: number): number {
  const fit = Math.min((stage.width - STAGE_MARGIN) / width, (stage.height - STAGE_MARGIN) / height);
  return kind === "cel" ? Math.max(0.01, Math.min(fit, 32)) * zoom : Math.min(fit, 64) * zoom;
}

function useMeasuredSize(): [(element: HTMLDivElement | null) => void, { width: number; height: number }] {
  const [size, setSize] = useState(UNMEASURED_STAGE);
  const [element, setElement] = useState<HTMLDivElement | null>(null);
  useLayoutEffect(() => {
    if (!element || typeof ResizeObserver === "undefined") return;
    const measure = () => {
      const box = element.getBoundingClientRect();
      if (box.width > 0 && box.height > 0) {
        setSize((previous) => (previous.width === box.width && previous.height === box.height ? previous : { width: box.width, height: box.height }));
      }
    };
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    return () => observer.disconnect();
  }, [element]);
  return [setElement, size];
}

export interface DialogPreviewProps {
  kind: "cel" | "resize";
  /** Heading above the stage while not comparing. */
  heading: string;
  /** Accessible name of the drawn surface. */
  label: string;
  /** What is drawn, `width` x `height` pixels; nothing is drawn without it. */
  pixels: Uint32Array | null;
  width: number;
  height: number;
  compare: boolean;
  onCompare(compare: boolean): void;
  /** Controls under the stage (frame choice, size). */
  footer?: ReactNode;
}

export function DialogPreview({ kind, heading, label, pixels, width, height, compare, onCompare, footer }: DialogPreviewProps) {
  const { t } = useTranslation();
  const [zoom, setZoom] = useState(1);
  const [stageRef, stage] = useMeasuredSize();
  const canvasRef = useRef<HTMLCanvasElement>(null);
  const scale = previewScale(kind, stage, width, height, zoom);
  const minimum = kind === "resize" ? 1 : 0;

  useEffect(() => {
    const canvas = canvasRef.current;
    const context = canvas?.getContext("2d");
    if (!canvas || !context || !pixels || pixels.length !== width * height) return;
    const image = context.createImageData(width, height);
    writeRgba(new Uint32Array(image.data.buffer), pixels, 0, pixels.length);
    context.putImageData(image, 0, 0);
  }, [pixels, width, height]);

  return (
    <section className="resize-preview">
      <div className="resize-preview-heading">
        <h3>{compare ? t("resizeBefore") : heading}</h3>
        <label className="check-field">
          <input type="checkbox" checked={compare} onChange={(event) => onCompare(event.target.checked)} />
          {t("resizeShowOriginal")}
        </label>
      </div>
      <div className="resize-preview-stage" ref={stageRef}>
        {pixels && (
          <canvas
            ref={canvasRef}
            className="resize-preview-surface pixel-image"
            role="img"
            aria-label={label}
            width={width}
            height={height}
            style={{ width: Math.max(minimum, width * scale), height: Math.max(minimum, height * scale) }}
          />
        )}
      </div>
      <div className="resize-preview-zoom">
        <label>
          {t("resizePreviewZoom")}
          <input
            type="range"
            min={PREVIEW_ZOOM.min}
            max={PREVIEW_ZOOM.max}
            step={PREVIEW_ZOOM.step}
            value={zoom}
            onChange={(event) => setZoom(Number(event.target.value))}
          />
        </label>
        <span className="resize-preview-zoom-value">{Math.round(zoom * 100)}%</span>
        <button type="button" onClick={() => setZoom(1)}>
          {commandLabel(t("fitCanvas"))}
        </button>
      </div>
      {footer && <div className="resize-preview-footer">{footer}</div>}
    </section>
  );
}

type PreviewFrameSelectProps = {
  frames: readonly { id: string }[];
  shown: number;
  onShow: (index: number) => void;
  /** What follows a frame's number in its option, for frames the operation touches. */
  mark: (frameId: string, index: number) => string;
};

/** The frame picker under a cel preview: which frame the preview shows. */
export function PreviewFrameSelect({ frames, shown, onShow, mark }: PreviewFrameSelectProps) {
  const { t } = useTranslation();
  return (
    <label className="form-field">
      {t("celPreviewFrame")}
      <NativeSelect value={String(shown)} onChange={(event) => onShow(Number(event.target.value))}>
        {frames.map((frame, index) => (
          <option key={frame.id} value={index}>
            {t("frameNumber", { n: index + 1 })}
            {mark(frame.id, index)}
          </option>
        ))}
      </NativeSelect>
    </label>
  );
}
