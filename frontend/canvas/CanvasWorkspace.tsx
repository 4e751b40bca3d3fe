/**
 * The canvas's share of the editor window, for the root to place: the canvas
 * toolbar (tool caption, zoom, display toggles, onion settings) and the
 * drawing area (selection bar, options rail, viewport with the canvas).
 */
import { Grid3x3, Layers, LayoutGrid, Maximize, Scaling, Settings2, ZoomIn, ZoomOut } from "lucide-react";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import type { MessageKey } from "../i18n";
import type { EditorEngine } from "../model/engine";
import { CanvasViewport } from "./CanvasViewport";
import { OnionSettingsDialog } from "./OnionSettingsDialog";
import { useOnionSettings } from "./onion-settings";
import { PixelCanvas } from "./PixelCanvas";
import { SelectionActionBar } from "./SelectionActionBar";
import { ToolRail, shortcutLabel, type ShortcutBindings } from "./ToolRail";
import { useToolStore } from "./tool-store";
import { MAX_ZOOM, MIN_ZOOM, stepZoom } from "./viewport";
import "../styles/canvas.css";

export interface CanvasToolbarProps {
  engine: EditorEngine;
  busy: boolean;
  /** Another dialog of the root is open. */
  dialogOpen?: boolean;
  shortcuts?: ShortcutBindings;
  stopPlayback(): void;
  /** Opens the resize dialog (the root stops playback and ends the stroke). */
  onResize?(): void;
}

/** The caption of the current tool: toning pencils and the wand and lasso by their own names. */
export function toolCaptionKey(tool: string, pencilMode: string, selectionTool: string): MessageKey {
  if (tool === "pencil" && pencilMode !== "paint") return pencilMode === "lighten" ? "tone_lighten" : "tone_darken";
  if (tool === "select" && selectionTool !== "rectangle") return selectionTool === "wand" ? "wand" : "lasso";
  return tool as MessageKey;
}

export function CanvasToolbar({ engine, busy, dialogOpen = false, shortcuts = {}, stopPlayback, onResize }: CanvasToolbarProps) {
  const { t } = useTranslation();
  const s = useToolStore();
  const onion = useOnionSettings();
  const [onionOpen, setOnionOpen] = useState(false);
  const caption = t(toolCaptionKey(s.tool, s.pencilMode, s.selectionTool));

  return (
    <>
      <span className="canvas-tool-caption">{caption}</span>
      {(s.tool === "rectangle" || s.tool === "ellipse") && (
        <label className="canvas-toolbar-check">
          <input type="checkbox" checked={s.filledShape} onChange={() => s.toggleFilledShape()} />
          {t("filledShape")}
        </label>
      )}
      <span className="canvas-toolbar-spacer" />
      {onResize && (
        <button type="button" className="icon-button resize-canvas-button" title={t("resizeTitle")} aria-label={t("resizeTitle")} disabled={busy || dialogOpen} onClick={onResize}>
          <Scaling aria-hidden="true" size={16} />
        </button>
      )}
      <button type="button" className="icon-button" title={t("zoomOut")} aria-label={t("zoomOut")} disabled={s.zoom <= MIN_ZOOM} onClick={() => s.setZoom(stepZoom(s.zoom, -1))}>
        <ZoomOut aria-hidden="true" size={16} />
      </button>
      <span className="zoom-value" aria-label={t("zoom")}>
        {s.zoom * 100}%
      </span>
      <button type="button" className="icon-button" title={t("zoomIn")} aria-label={t("zoomIn")} disabled={s.zoom >= MAX_ZOOM} onClick={() => s.setZoom(stepZoom(s.zoom, 1))}>
        <ZoomIn aria-hidden="true" size={16} />
      </button>
      <button
        type="button"
        className="icon-button"
        title={shortcutLabel(t("fitCanvas"), shortcuts, "fitCanvas")}
        aria-label={shortcutLabel(t("fitCanvas"), shortcuts, "fitCanvas")}
        onClick={() => s.requestFit()}
      >
        <Maximize aria-hidden="true" size={16} />
      </button>
      <button type="button" className={s.grid ? "icon-button active" : "icon-button"} title={t("grid")} aria-label={t("grid")} aria-pressed={s.grid} onClick={() => s.toggleGrid()}>
        <Grid3x3 aria-hidden="true" size={16} />
      </button>
      <button type="button" className={s.tiled ? "icon-button active" : "icon-button"} title={t("tileMode")} aria-label={t("tileMode")} aria-pressed={s.tiled} onClick={() => s.toggleTiled()}>
        <LayoutGrid aria-hidden="true" size={16} />
      </button>
      {s.tiled && (
        <label className="canvas-toolbar-check">
          <input type="checkbox" checked={s.tileGuides} onChange={() => s.toggleTileGuides()} />
          {t("tileGuides")}
        </label>
      )}
      <button type="button" className={s.onion ? "icon-button active" : "icon-button"} title={t("onion")} aria-label={t("onion")} aria-pressed={s.onion} onClick={() => s.toggleOnion()}>
        <Layers aria-hidden="true" size={16} />
      </button>
      <button
        type="button"
        className="icon-button onion-settings-button"
        title={t("onionSettings")}
        aria-label={t("onionSettings")}
        disabled={busy || dialogOpen || onionOpen}
        onClick={() => {
          engine.endStroke();
          stopPlayback();
          setOnionOpen(true);
        }}
      >
        <Settings2 aria-hidden="true" size={13} />
      </button>
      {onionOpen && (
        <OnionSettingsDialog
          settings={onion.settings}
          raw={onion.raw}
          warning={onion.warning}
          onSave={(next, rawAtOpen) => {
            const answer = onion.save(next, rawAtOpen);
            if (answer === null && !useToolStore.getState().onion) useToolStore.getState().toggleOnion();
            return answer;
          }}
          onClose={() => setOnionOpen(false)}
        />
      )}
    </>
  );
}

export interface CanvasAreaProps {
  engine: EditorEngine;
  busy: boolean;
  playing: boolean;
  edit(change: () => void): void;
  shortcuts?: ShortcutBindings;
  onCelOperation?(kind: "clone" | "center"): void;
  onTransform?(): void;
}

export function CanvasArea({ engine, busy, playing, edit, shortcuts = {}, onCelOperation, onTransform }: CanvasAreaProps) {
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
        onCelOperation={(kind) => onCelOperation?.(kind)}
        onTransform={() => onTransform?.()}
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
