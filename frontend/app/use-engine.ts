/** Hooks that tie a component's renders to the engine's notifications. */
import { useRef, useSyncExternalStore } from "react";
import type { EditorEngine } from "../model/engine";

/** Re-renders the caller after every engine notification. */
export function useEngineRevision(engine: EditorEngine): number {
  return useSyncExternalStore(engine.subscribe, engine.getRevision);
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
