/**
 * What the previewing dialogs (cel operations, batch transform) hold on to
 * while open: the project as it was when they opened. Their previews and
 * plans follow every engine change, but applying is refused once the project
 * moved on, since the user confirmed what the preview showed then.
 */
import { useState } from "react";
import type { EditorEngine } from "../model/engine";

/** The document epoch, the committed state, the current frame and layer, and the frame selection. */
export function openingSnapshot(engine: EditorEngine): string {
  return JSON.stringify([
    engine.documentEpoch,
    engine.committedStateId,
    engine.frame.id,
    engine.layer.id,
    engine.selectedFrameIndices.join(","),
  ]);
}

/** Whether the project differs from what it was at the dialog's first render; read on every render. */
export function useStale(engine: EditorEngine): boolean {
  const [opened] = useState(() => openingSnapshot(engine));
  return openingSnapshot(engine) !== opened;
}
