/** The appearance settings object, applied to the page before it paints. */
import { useLayoutEffect } from "react";
import { useSettingsRecord, type SettingsObject } from "../settings/use-settings-record";
import { APPEARANCE_CONCERN, applyAppearance, type AppearanceSettings } from "./appearance";

export interface AppearanceObject extends Omit<SettingsObject<AppearanceSettings>, "value"> {
  settings: AppearanceSettings;
}

/** `override`: settings shown instead of the stored ones (the dialog's live preview). */
export function useAppearance(override?: AppearanceSettings | null): AppearanceObject {
  const { value, ...rest } = useSettingsRecord(APPEARANCE_CONCERN);
  const shown = override ?? value;
  useLayoutEffect(() => applyAppearance(shown), [shown]);
  return { settings: value, ...rest };
}
