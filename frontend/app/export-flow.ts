/**
 * What the root does with the export dialog's answer: a project copy goes
 * through save as; every other format runs as one action and, once a file is
 * written, shows its status. Each format's own export refuses what it cannot
 * write, an empty frame list included, so the error shown is that format's.
 */
import { useCallback, useRef, useState } from "react";
import { exportAtlasBundle, exportGifAnimation, exportPngImage } from "../host/commands";
import type { MessageKey } from "../i18n";
import { buildSpritesheet } from "../model/composite";
import type { EditorEngine } from "../model/engine";
import { exportCSource } from "../export/c-export";
import { exportCompatible } from "../export/compat-export";
import type { ExportFormat, ExportOptions } from "../export/export-choices";
import type { Action } from "./action-runner";

export interface ExportFlowDeps {
  engine: EditorEngine;
  runAction(action: Action): Promise<void>;
  stopPlayback(): void;
  setStatus(key: MessageKey): void;
  /** The save flow under a new name. */
  saveAs(): Promise<void>;
}

/** Writes the export; the status of a written file, or null when the dialog was cancelled. */
async function writeExport(engine: EditorEngine, format: ExportFormat, frames: readonly number[], options: ExportOptions): Promise<MessageKey | null> {
  const doc = engine.document;
  const chosen = () => ({ ...doc, frames: frames.map((index) => doc.frames[index]) });
  switch (format) {
    case "piskel":
    case "zip":
      return (await exportCompatible(doc, format, frames, options, options.scale)) ? "compatExportDone" : null;
    case "c":
      return (await exportCSource(doc, frames)) ? "cExportDone" : null;
    case "atlas":
      return (await exportAtlasBundle(doc, frames, options)) ? "atlasDone" : null;
    case "gif":
      return (await exportGifAnimation(chosen())) ? "gifDone" : null;
    case "sheet":
      return (await exportPngImage(buildSpritesheet(chosen(), options.columns))) ? "exportDone" : null;
    case "current":
      return (await exportPngImage({ name: doc.name, width: doc.width, height: doc.height, pixels: engine.composite() })) ? "exportDone" : null;
    case "vintra":
      // Saved through the save flow before any action starts.
      return null;
  }
}

export function runExport(deps: ExportFlowDeps, format: ExportFormat, frames: readonly number[], options: ExportOptions): Promise<void> {
  if (format === "vintra") return deps.saveAs();
  return deps.runAction(async () => {
    const status = await writeExport(deps.engine, format, frames, options);
    if (status) deps.setStatus(status);
  });
}

export interface ExportFlowState {
  exportOpen: boolean;
  openExport(): void;
  closeExport(): void;
  /** The dialog's answer: it closes, then the export runs. */
  submitExport(format: ExportFormat, frames: number[], options: ExportOptions): void;
}

export function useExportFlow(deps: ExportFlowDeps): ExportFlowState {
  const [exportOpen, setExportOpen] = useState(false);
  const depsRef = useRef(deps);
  depsRef.current = deps;
  const openExport = useCallback(() => {
    depsRef.current.stopPlayback();
    depsRef.current.engine.endStroke();
    setExportOpen(true);
  }, []);
  const closeExport = useCallback(() => setExportOpen(false), []);
  const submitExport = useCallback((format: ExportFormat, frames: number[], options: ExportOptions) => {
    setExportOpen(false);
    void runExport(depsRef.current, format, frames, options);
  }, []);
  return { exportOpen, openExport, closeExport, submitExport };
}
