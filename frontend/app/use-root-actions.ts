/**
 * The operations the root hands to its panels, dialogs and flows: `runAction`
 * (one action at a time), `edit` (engine changes, refused while an action
 * runs), `guardUnsaved` (asks before unsaved changes are thrown away) and
 * playback, with the state they drive.
 */
import { useCallback, useMemo, useState } from "react";
import type { MessageKey } from "../i18n";
import type { EditorEngine } from "../model/engine";
import { PlaybackSteps } from "../panels/playback";
import { ActionRunner, type Action } from "./action-runner";

export interface RootActions {
  /** The rendered copy of the runner's busy flag. */
  busy: boolean;
  status: MessageKey;
  setStatus(key: MessageKey): void;
  errorKey: MessageKey | null;
  setErrorKey(key: MessageKey | null): void;
  pendingDiscard: Action | null;
  /** Confirms the discard question: clears it and runs its action. */
  confirmDiscard(): void;
  cancelDiscard(): void;
  askDiscard(action: Action): void;
  runner: ActionRunner;
  runAction(action: Action): Promise<void>;
  edit(change: () => void): void;
  guardUnsaved(action: Action): void;
  playing: boolean;
  /** The playback step counter; kept out of React state so a step re-renders only what shows it. */
  playSteps: PlaybackSteps;
  stopPlayback(): void;
  togglePlayback(): void;
}

export function useRootActions(engine: EditorEngine): RootActions {
  const [busy, setBusy] = useState(false);
  const [status, setStatus] = useState<MessageKey>("ready");
  const [errorKey, setErrorKey] = useState<MessageKey | null>(null);
  // Kept in a box: a bare function in state would be called as an updater.
  const [pending, setPending] = useState<{ action: Action } | null>(null);
  const [playing, setPlaying] = useState(false);
  const playSteps = useMemo(() => new PlaybackSteps(), []);
  const runner = useMemo(() => new ActionRunner(setBusy, setErrorKey), []);

  const stopPlayback = useCallback(() => setPlaying(false), []);
  const runAction = useCallback((action: Action) => runner.run(action), [runner]);
  const askDiscard = useCallback((action: Action) => setPending({ action }), []);

  const edit = useCallback(
    (change: () => void) => {
      if (runner.busy) return;
      stopPlayback();
      change();
    },
    [runner, stopPlayback],
  );

  const guardUnsaved = useCallback(
    (action: Action) => {
      stopPlayback();
      engine.endStroke();
      if (engine.dirty) askDiscard(action);
      else void action();
    },
    [engine, stopPlayback, askDiscard],
  );

  const togglePlayback = useCallback(() => {
    engine.endStroke();
    playSteps.set(0);
    setPlaying((value) => !value);
  }, [engine, playSteps]);

  return {
    busy,
    status,
    setStatus,
    errorKey,
    setErrorKey,
    pendingDiscard: pending?.action ?? null,
    confirmDiscard: () => {
      const action = pending?.action;
      setPending(null);
      void action?.();
    },
    cancelDiscard: () => setPending(null),
    askDiscard,
    runner,
    runAction,
    edit,
    guardUnsaved,
    playing,
    playSteps,
    stopPlayback,
    togglePlayback,
  };
}
