/** Re-renders the caller after every engine notification. */
import { useSyncExternalStore } from "react";
import type { EditorEngine } from "../model/engine";

export function useEngineRevision(engine: EditorEngine): number {
  return useSyncExternalStore(engine.subscribe, engine.getRevision);
}
