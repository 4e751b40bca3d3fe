/**
 * Exporting the current frame, composited from its visible layers, as one PNG
 * image. It is the header's export for now; the export dialog offers it among
 * its formats once that dialog exists.
 */
import { exportPngImage } from "../host/commands";
import type { MessageKey } from "../i18n";
import type { EditorEngine } from "../model/engine";
import type { Action } from "./action-runner";

export interface ExportFlowDeps {
  engine: EditorEngine;
  runAction(action: Action): Promise<void>;
  stopPlayback(): void;
  setStatus(key: MessageKey): void;
}

/** Stops playback and ends the stroke, then saves the frame; a cancelled dialog leaves the status as it was. */
export function exportCurrentFrame({ engine, runAction, stopPlayback, setStatus }: ExportFlowDeps): Promise<void> {
  stopPlayback();
  engine.endStroke();
  return runAction(async () => {
    const { name, width, height } = engine.document;
    if (await exportPngImage({ name, width, height, pixels: engine.composite() })) setStatus("exportDone");
  });
}
