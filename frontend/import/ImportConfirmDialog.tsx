/**
 * Shows an imported animation (an atlas bundle, a GIF, an exchange project)
 * before it replaces the current document: its size, counts and warnings,
 * and its frames played at their own durations.
 */
import { ChevronLeft, ChevronRight, Pause, Play } from "lucide-react";
import { useEffect, useLayoutEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { ModalFrame } from "../ui/ModalFrame";
import { ToolbarButton } from "../ui/ToolbarButton";
import type { ImportResult } from "../host/commands";
import type { MessageKey } from "../i18n";
import { compositeFrame } from "../model/composite";
import { putPixels } from "./raster-canvas";
import "../styles/import.css";

export interface ImportConfirmDialogProps {
  imported: ImportResult;
  onClose(): void;
  onConfirm(): void;
}

/** The preview is drawn at most this large, and enlarged at most this much. */
const PREVIEW_BOX = { width: 440, height: 240, zoom: 32 };

export function ImportConfirmDialog({ imported, onClose, onConfirm }: ImportConfirmDialogProps) {
  const { t } = useTranslation();
  const { document, warnings } = imported;
  const count = document.frames.length;
  const [frame, setFrame] = useState(0);
  const [playing, setPlaying] = useState(false);
  const canvasRef = useRef<HTMLCanvasElement>(null);
  const zoom = Math.min(PREVIEW_BOX.zoom, PREVIEW_BOX.width / document.width, PREVIEW_BOX.height / document.height);
  const shown = Math.min(frame, count - 1);

  useLayoutEffect(() => {
    if (canvasRef.current) putPixels(canvasRef.current, compositeFrame(document, shown), document.width, document.height);
  }, [document, shown]);

  // Each frame stays for its own duration; a one-frame document plays in place.
  useEffect(() => {
    if (!playing) return;
    const timer = setTimeout(() => setFrame((current) => (current + 1) % count), document.frames[shown].durationMs);
    return () => clearTimeout(timer);
  }, [playing, shown, count, document]);

  const step = (delta: number) => {
    setPlaying(false);
    setFrame((current) => (current + delta + count) % count);
  };

  return (
    <ModalFrame title={t("animationImportTitle")} onClose={onClose} className="import-confirm-modal">
      <p className="import-source-line">
        <strong>{document.name}</strong>
      </p>
      <p className="modal-help">
        {t("animationImportSummary", { w: document.width, h: document.height, frames: count, layers: document.layers.length })}
      </p>
      <div className="import-confirm-preview">
        <canvas
          ref={canvasRef}
          aria-label={t("importPreview")}
          width={document.width}
          height={document.height}
          style={{ width: document.width * zoom, height: document.height * zoom }}
        />
      </div>
      <div className="import-confirm-controls">
        <ToolbarButton label={t("previousImportFrame")} onClick={() => step(-1)}>
          <ChevronLeft aria-hidden="true" size={15} />
        </ToolbarButton>
        <span className="import-confirm-frame">
          {t("frameNumber", { n: shown + 1 })} / {count} · {document.frames[shown].durationMs} ms
        </span>
        <ToolbarButton label={t("nextImportFrame")} onClick={() => step(1)}>
          <ChevronRight aria-hidden="true" size={15} />
        </ToolbarButton>
        <ToolbarButton label={t(playing ? "pause" : "play")} active={playing} onClick={() => setPlaying((value) => !value)}>
          {playing ? <Pause aria-hidden="true" size={15} /> : <Play aria-hidden="true" size={15} />}
        </ToolbarButton>
      </div>
      {warnings.length > 0 && (
        <ul className="import-warnings">
          {warnings.map((key) => (
            <li key={key}>{t(key as MessageKey)}</li>
          ))}
        </ul>
      )}
      <p className="modal-help">{t("animationImportSaveHint")}</p>
      <div className="modal-actions">
        <button type="button" onClick={onClose}>
          {t("cancel")}
        </button>
        <button type="button" className="primary" onClick={onConfirm}>
          {t("importConfirm")}
        </button>
      </div>
    </ModalFrame>
  );
}
