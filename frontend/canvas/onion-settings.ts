/**
 * The onion-skin settings kept per user in browser storage, following the
 * shared settings-record pattern: defaults with a warning when the stored
 * record is damaged, and no save over another window's newer change.
 */
import { useEffect, useSyncExternalStore } from "react";
import { SettingsRecord, hasExactMembers, parseSettingsRecord, type SettingsConcern } from "../settings/settings-record";
import type { MessageKey } from "../i18n";
import { DEFAULT_ONION, ONION_STORAGE_KEY, isValidOnionSettings, type OnionSettings } from "./overlays";

const MEMBERS = ["previous", "next", "opacity", "style"] as const;

/** The four fields in their stored order. */
export function orderedOnion(settings: OnionSettings): OnionSettings {
  return { previous: settings.previous, next: settings.next, opacity: settings.opacity, style: settings.style };
}

export const ONION_CONCERN: SettingsConcern<OnionSettings> = {
  storageKey: ONION_STORAGE_KEY,
  payloadKey: "settings",
  maxLength: 2048,
  errorText: "onionInvalid",
  defaults: () => ({ ...DEFAULT_ONION }),
  readPayload(payload) {
    if (!hasExactMembers(payload, MEMBERS) || !isValidOnionSettings(payload)) throw new Error("onionInvalid");
    return orderedOnion(payload);
  },
  warnings: { loadFailed: "onionLoadFailed", saveFailed: "onionSaveFailed", storageConflict: "onionStorageConflict" },
  refusalStyle: "warn",
};

/**
 * The settings of a stored record text, or a copy of the defaults when
 * nothing is stored; fails with "onionInvalid" for anything else.
 */
export function parseOnionSettings(text: string | null): OnionSettings {
  return parseSettingsRecord(ONION_CONCERN, text);
}

export interface OnionSettingsObject {
  settings: OnionSettings;
  raw: string | null;
  warning: MessageKey | "";
  save(settings: OnionSettings, rawAtOpen: string | null): MessageKey | null;
}

/**
 * One record per window: the toolbar's dialog and the canvas read the same
 * settings (storage events reach only other windows, so two records in one
 * window would not see each other's saves).
 */
let shared: SettingsRecord<OnionSettings> | null = null;
let followers = 0;
let unfollow: (() => void) | null = null;

function sharedRecord(): SettingsRecord<OnionSettings> {
  if (!shared) shared = new SettingsRecord(ONION_CONCERN);
  return shared;
}

/** Forgets the window's record (tests start each case from storage). */
export function resetOnionRecord(): void {
  unfollow?.();
  unfollow = null;
  followers = 0;
  shared = null;
}

export function useOnionSettings(): OnionSettingsObject {
  const record = sharedRecord();
  const state = useSyncExternalStore(
    (listener) => record.subscribe(listener),
    () => record.state,
  );
  useEffect(() => {
    if (followers++ === 0) unfollow = record.follow(window);
    return () => {
      if (--followers === 0) {
        unfollow?.();
        unfollow = null;
      }
    };
  }, [record]);
  return {
    settings: state.value,
    raw: state.raw,
    warning: state.warning,
    save: (settings, rawAtOpen) => record.save(isValidOnionSettings(settings) ? orderedOnion(settings) : settings, rawAtOpen),
  };
}
