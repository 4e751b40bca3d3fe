/**
 * Keeps this window's crash-recovery draft in step with the document: written
 * shortly after each change while there are unsaved changes, removed once the
 * document is clean again (saved, undone to the saved state, replaced).
 *
 * Shaped by three constraints:
 * - draft work must never get in the way of editing: nothing is written in
 *   the middle of a stroke, bursts of changes are debounced, and a failure
 *   only reports a status;
 * - draft commands of one window must never overlap, or an older snapshot
 *   could land after a newer one: one job runs, at most one waits, and a new
 *   job replaces the waiting one;
 * - the close path awaits `flush` and `clear`, so neither ever rejects.
 *
 * A state key (epoch, committed state number, dirty flag) tells whether the
 * draft already matches. With unsaved changes and an unchanged key, a flush
 * only asks the store whether the draft is still there, by its id: another
 * window may have deleted it from its recovery dialog, and a crash would then
 * lose the work.
 */
import { cloneProject, newId } from "../model/document";
import type { EditorEngine } from "../model/engine";
import { serializeProjectText } from "../model/project-codec";
import type { RecoveryStore } from "./recovery-types";

export type DraftStatus = "idle" | "writing" | "saved" | "error";

/** Quiet time after the last observed change before the draft is brought up to date. */
export const DRAFT_DEBOUNCE_MS = 1_500;
/** The periodic flush: catches what the debounce missed and retries after a failure. */
export const DRAFT_RETRY_MS = 5_000;

/** What the autosaver reads of the engine. */
export type DraftEngine = Pick<
  EditorEngine,
  "document" | "documentEpoch" | "committedStateId" | "dirty" | "hasPendingStroke" | "subscribe"
>;

type DraftAction = () => Promise<unknown>;

interface DraftJob {
  key: string;
  action: DraftAction;
  resultStatus: DraftStatus;
  generation: number;
  promise: Promise<boolean>;
  resolve(ok: boolean): void;
}

const noAction: DraftAction = async () => undefined;

export class RecoveryAutosaver {
  /** This window's draft id, fixed for the life of the page. */
  readonly id: string = newId();
  private unsubscribe: (() => void) | null = null;
  private timer: ReturnType<typeof setTimeout> | null = null;
  private interval: ReturnType<typeof setInterval> | null = null;
  private running: DraftJob | null = null;
  private pending: DraftJob | null = null;
  private latest: Promise<boolean> = Promise.resolve(true);
  private lastQueuedKey = "";
  private observedKey = "";
  private generation = 0;
  private active = false;

  constructor(
    private readonly engine: DraftEngine,
    private readonly store: RecoveryStore,
    private readonly status: (status: DraftStatus) => void,
  ) {}

  key(): string {
    const engine = this.engine;
    return `${engine.documentEpoch}:${engine.committedStateId}:${engine.dirty}`;
  }

  start(): void {
    if (this.active) return;
    this.active = true;
    this.observedKey = "";
    this.unsubscribe = this.engine.subscribe(this.observe);
    this.observe();
    this.interval = setInterval(() => void this.flush(), DRAFT_RETRY_MS);
  }

  /** Queued work still runs, but reports no status any more. */
  stop(): void {
    this.active = false;
    this.unsubscribe?.();
    this.unsubscribe = null;
    this.cancelDebounce();
    if (this.interval !== null) clearInterval(this.interval);
    this.interval = null;
  }

  /** Writes or removes the draft now if the state changed; true when done and still current. */
  flush(): Promise<boolean> {
    const engine = this.engine;
    if (engine.hasPendingStroke) return Promise.resolve(false);
    const key = this.key();
    if (key === this.lastQueuedKey) {
      return this.latest.then((ok) => ok && this.lastQueuedKey === key && this.confirmDraft(key));
    }
    if (!engine.dirty) return this.enqueue(key, () => this.store.remove(this.id), "idle");
    // Taken now, so edits made while the job waits do not leak into it.
    const snapshot = cloneProject(engine.document);
    const store = this.store;
    const write: DraftAction = store.writeDocument
      ? () => store.writeDocument!(this.id, snapshot)
      : async () => store.write(this.id, await serializeProjectText(snapshot), snapshot.name);
    return this.enqueue(key, write, "saved");
  }

  /**
   * With unsaved changes, the draft of state `key` was written; if it has gone
   * since, writes it again. True while the draft matches the state.
   */
  private async confirmDraft(key: string): Promise<boolean> {
    if (!this.engine.dirty) return true;
    const generation = this.generation;
    if (await this.draftKept()) return true;
    // Anything queued meanwhile (a newer state, the removal on close) decides instead.
    if (this.generation !== generation || this.lastQueuedKey !== key) return false;
    this.lastQueuedKey = "";
    return this.flush();
  }

  /** Whether the store still holds this window's draft; true when it cannot tell. */
  private async draftKept(): Promise<boolean> {
    try {
      return await this.store.has(this.id);
    } catch (error) {
      console.error(error);
      return true;
    }
  }

  /** Removes this window's draft (the window is closing). */
  clear(): Promise<boolean> {
    this.cancelDebounce();
    return this.enqueue(this.key(), () => this.store.remove(this.id), "idle");
  }

  enqueue(key: string, action: DraftAction, resultStatus: DraftStatus): Promise<boolean> {
    this.lastQueuedKey = key;
    const generation = ++this.generation;
    if (this.active) this.status("writing");
    if (this.pending) {
      // The older waiting job is dropped; its promise now stands for this one.
      Object.assign(this.pending, { key, action, resultStatus, generation });
    } else {
      let resolve!: (ok: boolean) => void;
      const promise = new Promise<boolean>((done) => (resolve = done));
      this.pending = { key, action, resultStatus, generation, promise, resolve };
    }
    this.latest = this.pending.promise;
    if (!this.running) void this.drain();
    return this.latest;
  }

  /** Runs the queued jobs one after another. */
  async drain(): Promise<void> {
    while (this.pending) {
      const job = this.pending;
      this.pending = null;
      this.running = job;
      let ok = true;
      try {
        await job.action();
      } catch (error) {
        ok = false;
        console.error(error);
      }
      const newest = job.generation === this.generation;
      if (ok) {
        if (this.active && newest) this.status(job.resultStatus);
      } else if (newest) {
        // The next flush must try again even though the state did not change.
        this.lastQueuedKey = "";
        if (this.active) this.status("error");
      }
      this.running = null;
      job.action = noAction; // lets the snapshot go
      job.resolve(ok);
    }
  }

  private readonly observe = (): void => {
    const key = `${this.key()}:${this.engine.hasPendingStroke}`;
    if (key === this.observedKey) return;
    this.observedKey = key;
    this.cancelDebounce();
    this.timer = setTimeout(() => {
      this.timer = null;
      void this.flush();
    }, DRAFT_DEBOUNCE_MS);
  };

  private cancelDebounce(): void {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
  }
}
