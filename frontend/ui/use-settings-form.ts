/**
 * The state of a dialog that edits a copy of stored settings. The copy is
 * saved against the stored text the dialog opened with, so settings changed
 * meanwhile in another window are reported, never overwritten; the save's
 * answer stays shown until the next save or reset.
 */
import { useState, type FormEvent } from "react";
import type { MessageKey } from "../i18n";

export interface SettingsFormInput<T extends object> {
  settings: T;
  raw: string | null;
  /** A problem with the stored settings found on loading them, or "". */
  warning: MessageKey | "";
  isValid(settings: T): boolean;
  invalidMessage: MessageKey;
  /** Null when saved, else why not. */
  onSave(settings: T, rawAtOpen: string | null): MessageKey | null;
  onClose(): void;
}

export function useSettingsForm<T extends object>({ settings, raw, warning, isValid, invalidMessage, onSave, onClose }: SettingsFormInput<T>) {
  const [edited, setEdited] = useState<T>(() => ({ ...settings }));
  const [rawAtOpen] = useState(raw);
  const [answer, setAnswer] = useState<MessageKey | null>(null);
  const valid = isValid(edited);
  const message = answer ?? (warning || (valid ? null : invalidMessage));

  const change = (patch: Partial<T>) => setEdited((current) => ({ ...current, ...patch }));
  const replaceAll = (next: T) => {
    setEdited(next);
    setAnswer(null);
  };
  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (!valid) return;
    const result = onSave(edited, rawAtOpen);
    if (result === null) onClose();
    else setAnswer(result);
  };
  return { edited, valid, message, change, replaceAll, submit };
}
