/**
 * The canvas's share of the editor window, for the root to place: the canvas
 * toolbar (tool caption, zoom, display toggles, onion settings) and the
 * drawing area (selection bar, options rail, viewport with the canvas).
 */
import { Grid3x3, Layers, LayoutGrid, Maximize, Scaling, Settings2, ZoomIn, ZoomOut } from "lucide-react";
import { useTranslation } from "react-i18next";
import type { MessageKey } from "../i18n";
import type { EditorEngine } from "../model/engine";
import { CanvasViewport } from "./CanvasViewport";
import { useOnionSettings } from "./onion-settings";
import { PixelCanvas } from "./PixelCanvas";
import { SelectionActionBar } from "./SelectionActionBar";
import { withShortcutLabel } from "../keys/shortcut-labels";
import type { ShortcutBindings } from "../keys/shortcuts";
import { ToolRail } from "./ToolRail";
import { useToolStore } from "./tool-store";
import { MAX_ZOOM, MIN_ZOOM, stepZoom, zoomPercent } from "./viewport";
import "../styles/canvas.css";

export interface CanvasToolbarProps {
  busy: boolean;
  /** Playback runs: tile mode, like drawing, waits for it to stop. */
  playing: boolean;
  /** A dialog of the root is open, the onion settings included. */
  dialogOpen: boolean;
  shortcuts: ShortcutBindings;
  /** Opens the onion settings dialog (the root ends the stroke and stops playback first). */
  onOnionSettings(): void;
  /** Opens the resize dialog (the root ends the stroke and stops playback first). */
  onResize(): void;
}

/** The caption of the current tool: toning pencils and the wand and lasso by their own names. */
export function toolCaptionKey(tool: string, pencilMode: string, selectionTool: string): MessageKey {
  if (tool === "pencil" && pencilMode !== "paint") return pencilMode === "lighten" ? "tone_lighten" : "tone_darken";
  if (tool === "select" && selectionTool !== "rectangle") return selectionTool === "wand" ? "wand" : "lasso";
  return tool as MessageKey;
}

/**
 * The caption of the current tool, the filled-shape option of the shape tools,
 * then the canvas controls. The display toggles, fit and zoom only change the
 * view, so they stay usable while an action runs.
 */
export function CanvasToolbar({ busy, playing, dialogOpen, shortcuts, onOnionSettings, onResize }: CanvasToolbarProps) {
  const { t } = useTranslation();
  const s = useToolStore();
  const caption = t(toolCaptionKey(s.tool, s.pencilMode, s.selectionTool));
  const fitLabel = withShortcutLabel(t("fitCanvas"), shortcuts.fitCanvas);

  return (
    <>
      <span className="canvas-tool-caption">{caption}</span>
      {(s.tool === "rectangle" || s.tool === "ellipse") && (
        <label className="canvas-toolbar-check">
          <input type="checkbox" checked={s.filledShape} onChange={() => s.toggleFilledShape()} />
          {t("filledShape")}
        </label>
      )}
      <div className="canvas-controls">
        <button type="button" className="icon-button resize-canvas-button" title={t("resizeTitle")} aria-label={t("resizeTitle")} disabled={busy || dialogOpen} onClick={onResize}>
          <Scaling aria-hidden="true" size={16} />
        </button>
        <button type="button" className={s.onion ? "icon-button active" : "icon-button"} title={t("onion")} aria-label={t("onion")} aria-pressed={s.onion} onClick={() => s.toggleOnion()}>
          <Layers aria-hidden="true" size={16} />
        </button>
        <button
          type="button"
          className="icon-button onion-settings-button"
          title={t("onionSettings")}
          aria-label={t("onionSettings")}
          disabled={busy || dialogOpen}
          onClick={onOnionSettings}
        >
          <Settings2 aria-hidden="true" size={13} />
        </button>
        <button
          type="button"
          className={s.tiled ? "icon-button active" : "icon-button"}
          title={t("tileMode")}
          aria-label={t("tileMode")}
          aria-pressed={s.tiled}
          disabled={busy || playing}
          onClick={() => s.toggleTiled()}
        >
          <LayoutGrid aria-hidden="true" size={16} />
        </button>
        {s.tiled && (
          <label className="canvas-toolbar-check">
            <input type="checkbox" checked={s.tileGuides} onChange={() => s.toggleTileGuides()} />
            {t("tileGuides")}
          </label>
        )}
        <button type="button" className={s.grid ? "icon-button active" : "icon-button"} title={t("grid")} aria-label={t("grid")} aria-pressed={s.grid} onClick={() => s.toggleGrid()}>
          <Grid3x3 aria-hidden="true" size={16} />
        </button>
        <button type="button" className="icon-button" title={fitLabel} aria-label={fitLabel} onClick={() => s.requestFit()}>
          <Maximize aria-hidden="true" size={16} />
        </button>
        <button type="button" className="icon-button" title={t("zoomOut")} aria-label={t("zoomOut")} disabled={s.zoom <= MIN_ZOOM} onClick={() => s.setZoom(stepZoom(s.zoom, -1))}>
          <ZoomOut aria-hidden="true" size={16} />
        </button>
        <span className="zoom-value" aria-label={t("zoom")}>
          {zoomPercent(s.zoom)}
        </span>
        <button type="button" className="icon-button" title={t("zoomIn")} aria-label={t("zoomIn")} disabled={s.zoom >= MAX_ZOOM} onClick={() => s.setZoom(stepZoom(s.zoom, 1))}>
          <ZoomIn aria-hidden="true" size={16} />
        </button>
      </div>
    </>
  );
}

export interface CanvasAreaProps {
  engine: EditorEngine;
  busy: boolean;
  playing: boolean;
  edit(change: () => void): void;
  shortcuts: ShortcutBindings;
  /** The dialogs of the selection bar. */
  onCelOperation(kind: "clone" | "center"): void;
  onTransform(): void;
}

export function CanvasArea({ engine, busy, playing, edit, shortcuts, onCelOperation, onTransform }: CanvasAreaProps) {
  const onion = useOnionSettings();
  const { width, height } = engine.document;
  const locked = busy || playing;
  return (
    <>
      <SelectionActionBar
        engine={engine}
        shortcuts={shortcuts}
        disabled={locked}
        edit={edit}
        onCelOperation={onCelOperation}
        onTransform={onTransform}
      />
      <div className="canvas-body">
        <ToolRail shortcuts={shortcuts} disabled={locked} onChange={() => engine.endStroke()} />
        <CanvasViewport width={width} height={height} epoch={engine.documentEpoch} busy={busy}>
          <PixelCanvas engine={engine} disabled={locked} onionSettings={onion.settings} />
        </CanvasViewport>
      </div>
    </>
  );
}
