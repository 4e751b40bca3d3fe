/**
 * What the main window does when the user asks to close it. The page always
 * intercepts the request, because only the page knows whether an action runs
 * or the document has unsaved changes:
 * - while an action runs, nothing happens (the close is simply refused);
 * - otherwise a stroke in progress ends first, so that it counts as a change
 *   and reaches the recovery copy;
 * - with unsaved changes, playback stops, the recovery copy is brought up to
 *   date, and the user is asked whether to discard; discarding deletes this
 *   window's copy and destroys the window;
 * - otherwise the copy is deleted and the window destroyed at once.
 */
import type { CloseRequestEvent } from "../host/window";
import type { Action } from "./action-runner";

/** The recovery copy of this window, as far as closing needs it. */
export interface DraftKeeper {
  /** Never rejects; what it resolves with does not matter here. */
  flush(): Promise<unknown>;
  clear(): Promise<unknown>;
}

export interface CloseRequestDeps {
  isBusy(): boolean;
  /** Ends the engine's open stroke, if any, as one history entry. */
  endStroke(): void;
  isDirty(): boolean;
  stopPlayback(): void;
  drafts: DraftKeeper | null;
  /** Shows the discard question; confirming runs the action. */
  askDiscard(action: Action): void;
  runAction(action: Action): Promise<void>;
  destroyWindow(): Promise<void>;
}

export function createCloseRequestHandler(deps: CloseRequestDeps): (event: CloseRequestEvent) => Promise<void> {
  const clearAndDestroy = async () => {
    await deps.drafts?.clear();
    await deps.destroyWindow();
  };
  return async (event) => {
    event.preventDefault();
    if (deps.isBusy()) return;
    deps.endStroke();
    if (deps.isDirty()) {
      deps.stopPlayback();
      await deps.drafts?.flush();
      deps.askDiscard(() => deps.runAction(clearAndDestroy));
      return;
    }
    await deps.runAction(clearAndDestroy);
  };
}
