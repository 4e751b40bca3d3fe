/**
 * The shortcut dialog: one row per command, each chord recorded by pressing
 * it on the row's button. It edits a copy of the bindings and saves against
 * the stored text it opened with, so a change made in another window
 * meanwhile is reported instead of overwritten.
 */
import { RotateCcw } from "lucide-react";
import { useState, type KeyboardEvent } from "react";
import { useTranslation } from "react-i18next";
import type { MessageKey } from "../i18n";
import { commandLabel } from "../keys/shortcut-labels";
import { DEFAULT_SHORTCUTS, SHORTCUT_COMMANDS, chordFromEvent, findChordOwner, isAssignableChord, type ShortcutBindings, type ShortcutCommand } from "../keys/shortcuts";
import { isImeComposing } from "../ui/input-checks";
import { ModalFrame } from "../ui/ModalFrame";

export interface ShortcutDialogProps {
  bindings: ShortcutBindings;
  raw: string | null;
  warning: MessageKey | "";
  onClose(): void;
  /** Answers null when saved, else the key of the reason it was not. */
  onSave(bindings: ShortcutBindings, rawAtOpen: string | null): MessageKey | null;
}

interface Message {
  key: MessageKey;
  /** The command a conflict names. */
  command?: ShortcutCommand;
}

const MODIFIER_KEYS = new Set(["Control", "Meta", "Shift", "Alt"]);

export function ShortcutDialog({ bindings, raw, warning, onClose, onSave }: ShortcutDialogProps) {
  const { t } = useTranslation();
  const [edited, setEdited] = useState<ShortcutBindings>(() => ({ ...bindings }));
  const [rawAtOpen] = useState(raw);
  const [recording, setRecording] = useState<ShortcutCommand | null>(null);
  const [message, setMessage] = useState<Message | null>(null);
  const label = (command: ShortcutCommand) => commandLabel(t(command));

  const bind = (command: ShortcutCommand, chord: string) => setEdited((current) => ({ ...current, [command]: chord }));

  const onRecordKey = (event: KeyboardEvent<HTMLButtonElement>, command: ShortcutCommand) => {
    if (recording !== command) return;
    const native = event.nativeEvent;
    if (event.key === "Tab" || isImeComposing(native)) return;
    event.preventDefault();
    event.stopPropagation();
    if (event.key === "Escape") {
      setRecording(null);
      return;
    }
    if (event.repeat || MODIFIER_KEYS.has(event.key)) return;
    const chord = chordFromEvent(native);
    if (chord === null || !isAssignableChord(chord)) {
      setMessage({ key: "shortcutReserved" });
      return;
    }
    const owner = findChordOwner(edited, command, chord);
    if (owner !== null) {
      setMessage({ key: "shortcutConflict", command: owner });
      return;
    }
    bind(command, chord);
    setRecording(null);
    setMessage({ key: "shortcutAssigned" });
  };

  const resetOne = (command: ShortcutCommand) => {
    const owner = findChordOwner(edited, command, DEFAULT_SHORTCUTS[command]);
    if (owner !== null) {
      setMessage({ key: "shortcutConflict", command: owner });
      return;
    }
    bind(command, DEFAULT_SHORTCUTS[command]);
    setRecording(null);
    setMessage(null);
  };

  const save = () => {
    const answer = onSave(edited, rawAtOpen);
    if (answer === null) {
      onClose();
      return;
    }
    setRecording(null);
    setMessage({ key: answer });
  };

  return (
    <ModalFrame title={t("shortcutSettings")} onClose={onClose} className="shortcut-modal">
      <p className="shortcut-message" role="status" aria-live="polite">
        {message ? t(message.key, { command: message.command ? label(message.command) : "" }) : ""}
      </p>
      <p className="modal-help">{t("shortcutHelp")}</p>
      <p className="modal-help shortcut-fixed">{t("shortcutFixed")}</p>
      {warning && <p className="error-message">{t(warning)}</p>}
      <div className="shortcut-list">
        {SHORTCUT_COMMANDS.map((command) => {
          const isRecording = recording === command;
          return (
            <div key={command} className="shortcut-row" data-command={command}>
              <span className="shortcut-label">{label(command)}</span>
              <button
                type="button"
                className={isRecording ? "shortcut-record recording" : "shortcut-record"}
                aria-label={t("shortcutAssign", { command: label(command) })}
                aria-pressed={isRecording}
                onClick={() => {
                  setRecording(command);
                  setMessage(null);
                }}
                onBlur={() => setRecording((current) => (current === command ? null : current))}
                onKeyDown={(event) => onRecordKey(event, command)}
              >
                {isRecording ? t("shortcutRecording") : <kbd>{edited[command]}</kbd>}
              </button>
              <button
                type="button"
                className="icon-button shortcut-reset"
                title={t("shortcutResetOne")}
                aria-label={t("shortcutResetCommand", { command: label(command) })}
                disabled={edited[command] === DEFAULT_SHORTCUTS[command]}
                onClick={() => resetOne(command)}
              >
                <RotateCcw aria-hidden="true" size={14} />
              </button>
            </div>
          );
        })}
      </div>
      <div className="modal-actions">
        <button
          type="button"
          className="shortcut-reset-all"
          onClick={() => {
            setEdited({ ...DEFAULT_SHORTCUTS });
            setRecording(null);
            setMessage(null);
          }}
        >
          {t("shortcutResetAll")}
        </button>
        <button type="button" onClick={onClose}>
          {t("cancel")}
        </button>
        <button type="button" className="primary" onClick={save}>
          {t("shortcutSave")}
        </button>
      </div>
    </ModalFrame>
  );
}
