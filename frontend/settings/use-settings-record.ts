/** React access to a settings record: one object per owning component. */
import { useEffect, useState, useSyncExternalStore } from "react";
import type { MessageKey } from "../i18n";
import { SettingsRecord, type SettingsConcern, type SettingsState } from "./settings-record";

export interface SettingsObject<T> extends SettingsState<T> {
  save(value: T, rawAtOpen: string | null): MessageKey | null;
}

export function useSettingsRecord<T>(concern: SettingsConcern<T>): SettingsObject<T> {
  const [record] = useState(() => new SettingsRecord(concern));
  const state = useSyncExternalStore(
    (listener) => record.subscribe(listener),
    () => record.state,
  );
  useEffect(() => record.follow(window), [record]);
  return { ...state, save: (value, rawAtOpen) => record.save(value, rawAtOpen) };
}
