/** Hooks that tie a component's renders to the engine's notifications. */
import { useRef, useSyncExternalStore } from "react";
import type { EditorEngine } from "../model/engine";

/**
 * Re-renders the caller after engine notifications, except those an open
 * stroke sends for its pixels: a stroke notifies on every pointer move, the
 * canvases draw those pixels outside React, and nothing else can change while
 * a stroke is open (every other operation ends it first). The caller catches
 * up when the stroke ends or is cancelled.
 */
export function useEngineRevision(engine: EditorEngine): number {
  const seen = useRef(engine.revision);
  return useSyncExternalStore(engine.subscribe, () => {
    if (!engine.hasPendingStroke) seen.current = engine.revision;
    return seen.current;
  });
}

type Facts = Readonly<Record<string, unknown>>;

function sameFacts(a: Facts, b: Facts): boolean {
  const keys = Object.keys(a);
  if (keys.length !== Object.keys(b).length) return false;
  return keys.every((key) => Object.is(a[key], b[key]));
}

/**
 * Re-renders the caller only when one of the facts `select` reads off the
 * engine changes (compared field by field). A stroke notifies on every pointer
 * move; a component that shows no pixels should not pay for each of them.
 */
export function useEngineFacts<T extends Facts>(engine: EditorEngine, select: (engine: EditorEngine) => T): T {
  const last = useRef<T | null>(null);
  const read = () => {
    const next = select(engine);
    if (last.current !== null && sameFacts(last.current, next)) return last.current;
    last.current = next;
    return next;
  };
  return useSyncExternalStore(engine.subscribe, read);
}
