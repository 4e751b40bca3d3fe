/**
 * The onion-skin settings kept per user in browser storage, following the
 * shared settings-record pattern: defaults with a warning when the stored
 * record is damaged, and no save over another window's newer change.
 */
import { hasExactMembers, type SettingsConcern } from "../app/settings-record";
import { useSettingsRecord } from "../app/use-settings-record";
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

export interface OnionSettingsObject {
  settings: OnionSettings;
  raw: string | null;
  warning: MessageKey | "";
  save(settings: OnionSettings, rawAtOpen: string | null): MessageKey | null;
}

export function useOnionSettings(): OnionSettingsObject {
  const { value, raw, warning, save } = useSettingsRecord(ONION_CONCERN);
  return {
    settings: value,
    raw,
    warning,
    save: (settings, rawAtOpen) => (isValidOnionSettings(settings) ? save(orderedOnion(settings), rawAtOpen) : save(settings, rawAtOpen)),
  };
}
