/** The user's key bindings as a settings object of the root (stored under `kadro.shortcuts.v1`). */
import type { MessageKey } from "../i18n";
import { SHORTCUT_CONCERN, type ShortcutBindings } from "../keys/shortcuts";
import { useSettingsRecord } from "../settings/use-settings-record";

export interface ShortcutSettings {
  bindings: ShortcutBindings;
  raw: string | null;
  warning: MessageKey | "";
  save(bindings: ShortcutBindings, rawAtOpen: string | null): MessageKey | null;
}

export function useShortcuts(): ShortcutSettings {
  const { value, raw, warning, save } = useSettingsRecord(SHORTCUT_CONCERN);
  return { bindings: value, raw, warning, save };
}
