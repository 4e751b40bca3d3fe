/**
 * Settings records in browser storage: one small versioned JSON record per
 * concern (appearance, workspace, shortcuts, onion skin), shared by every
 * editor and preview window of the profile.
 *
 * The pattern is the same for every concern, so it lives here once:
 * - a strict parser that yields complete, valid settings or throws the
 *   concern's error text (unknown members never travel on);
 * - a load that never throws and falls back to the defaults with a warning,
 *   leaving a bad stored text untouched until the user saves;
 * - a save that refuses to overwrite a value another window stored since the
 *   caller read it (`rawAtOpen`), so two open dialogs never silently clobber
 *   each other;
 * - a reload whenever another window writes or clears the record.
 */
import type { MessageKey } from "../i18n";

export const RECORD_VERSION = 1;

/** What a concern tells the pattern about itself. */
export interface SettingsConcern<T> {
  storageKey: string;
  /** Name of the payload member: "settings", "layout" or "bindings". */
  payloadKey: string;
  maxLength: number;
  /** Error text of the concern's parser, such as "workspaceInvalid". */
  errorText: string;
  /** A fresh copy of the defaults. */
  defaults(): T;
  /**
   * Checks the payload object (already known to be a plain object) and builds
   * a new value member by member; throws anything on a fault.
   */
  readPayload(payload: Record<string, unknown>): T;
  warnings: { loadFailed: MessageKey; saveFailed: MessageKey; storageConflict: MessageKey };
  /**
   * How the object looks after a refused save: "warn" (appearance, workspace,
   * onion) shows the conflict or save-failed key as the object's warning;
   * "quiet" (shortcuts) keeps only its own load warning after a conflict and
   * stays unchanged after a failure, because its dialog shows the answer.
   */
  refusalStyle: "warn" | "quiet";
}

export interface SettingsState<T> {
  value: T;
  /** The stored text as read; null when nothing is stored or storage failed. */
  raw: string | null;
  /** "" or one of the concern's warning keys. */
  warning: MessageKey | "";
}

export function isPlainObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/** True when the object has exactly these own members, no more and no fewer. */
export function hasExactMembers(value: Record<string, unknown>, members: readonly string[]): boolean {
  const keys = Object.keys(value);
  return keys.length === members.length && members.every((member) => Object.prototype.hasOwnProperty.call(value, member));
}

/** The concern's strict parser: defaults for no text, else a valid value or a throw. */
export function parseSettingsRecord<T>(concern: SettingsConcern<T>, text: string | null | undefined): T {
  if (text === null || text === undefined) return concern.defaults();
  const fail = (): never => {
    throw new Error(concern.errorText);
  };
  if (text.length > concern.maxLength) fail();
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    return fail();
  }
  if (!isPlainObject(parsed) || parsed.version !== RECORD_VERSION) return fail();
  const payload = parsed[concern.payloadKey];
  if (!isPlainObject(payload)) return fail();
  try {
    return concern.readPayload(payload);
  } catch {
    return fail();
  }
}

export function recordText<T>(concern: SettingsConcern<T>, value: T): string {
  return JSON.stringify({ version: RECORD_VERSION, [concern.payloadKey]: value });
}

export interface StorageLike {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
}

/** The page's local storage, or null when the page may not use it. */
export function pageStorage(): StorageLike | null {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}

function readStored(storage: StorageLike | null, key: string): string | null {
  if (!storage) throw new Error("storage unavailable");
  return storage.getItem(key);
}

/** Load: never throws; any failure gives the defaults and the load-failed key. */
export function loadSettings<T>(concern: SettingsConcern<T>, storage: StorageLike | null): SettingsState<T> {
  let raw: string | null = null;
  try {
    raw = readStored(storage, concern.storageKey);
    return { value: parseSettingsRecord(concern, raw), raw, warning: "" };
  } catch {
    return { value: concern.defaults(), raw, warning: concern.warnings.loadFailed };
  }
}

/**
 * One settings object: the state of one concern for one owner, following
 * other windows. Two owners in the same window hold separate objects.
 */
export class SettingsRecord<T> {
  private current: SettingsState<T>;
  private readonly listeners = new Set<() => void>();

  constructor(
    readonly concern: SettingsConcern<T>,
    private readonly storage: StorageLike | null = pageStorage(),
  ) {
    this.current = loadSettings(concern, storage);
  }

  get state(): SettingsState<T> {
    return this.current;
  }

  subscribe(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  private set(next: SettingsState<T>): void {
    this.current = next;
    for (const listener of this.listeners) listener();
  }

  reload(): void {
    this.set(loadSettings(this.concern, this.storage));
  }

  /**
   * Stores value unless another window stored something since the caller read
   * `rawAtOpen`; answers null on success or a warning key.
   */
  save(value: T, rawAtOpen: string | null): MessageKey | null {
    const { concern } = this;
    let stored: string | null;
    try {
      stored = readStored(this.storage, concern.storageKey);
    } catch {
      return this.refuseSave();
    }
    if (stored !== rawAtOpen) {
      const reloaded = loadSettings(concern, this.storage);
      this.set(concern.refusalStyle === "warn" ? { ...reloaded, warning: concern.warnings.storageConflict } : reloaded);
      return concern.warnings.storageConflict;
    }
    try {
      const text = recordText(concern, value);
      const parsed = parseSettingsRecord(concern, text);
      this.storage!.setItem(concern.storageKey, text);
      this.set({ value: parsed, raw: text, warning: "" });
      return null;
    } catch {
      return this.refuseSave();
    }
  }

  private refuseSave(): MessageKey {
    const key = this.concern.warnings.saveFailed;
    if (this.concern.refusalStyle === "warn") this.set({ ...this.current, warning: key });
    return key;
  }

  /** Reloads when another window writes this record or clears storage. */
  follow(target: Pick<Window, "addEventListener" | "removeEventListener"> = window): () => void {
    const onStorage = (event: StorageEvent) => {
      if (event.key === null || event.key === this.concern.storageKey) this.reload();
    };
    target.addEventListener("storage", onStorage);
    return () => target.removeEventListener("storage", onStorage);
  }
}
