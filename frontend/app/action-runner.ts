/**
 * One user action at a time. Every action that may fail or wait runs through
 * `ActionRunner.run`; its busy flag is synchronous and set before the first
 * await, so a second press of Save (or a late key event) is dropped, not
 * queued. Failures end here: their text goes to the console and a message key
 * to the error dialog, and `run` itself never rejects.
 */
import type { MessageKey } from "../i18n";

/** Failure texts mapped to message keys; the first row whose text occurs anywhere wins. */
export const ERROR_MESSAGE_ROWS: readonly (readonly [test: string, key: MessageKey])[] = [
  ["compatExportLimit", "compatExportLimit"],
  ["compatExportInvalid", "compatExportInvalid"],
  ["compatExportFailed", "compatExportFailed"],
  ["piskelBlendUnsupported", "piskelBlendUnsupported"],
  ["cExportLimit", "cExportLimit"],
  ["cExportInvalid", "cExportInvalid"],
  ["cExportFailed", "cExportFailed"],
  ["ATLAS_IMPORT_UNSUPPORTED", "atlasImportUnsupported"],
  ["ATLAS_IMPORT_LIMIT", "atlasImportLimit"],
  ["ATLAS_IMPORT_SCALE_CHANGED", "atlasImportScaleChanged"],
  ["ATLAS_IMPORT_INVALID", "atlasImportInvalid"],
  ["pixelSourceLimit", "pixelSourceLimit"],
  ["pixelSourceInvalid", "pixelSourceInvalid"],
  ["CLIPBOARD_BUSY", "clipboardBusy"],
  ["CLIPBOARD_IMAGE_LIMIT", "clipboardLimit"],
  // Every other clipboard code, including the one carrying the system's text.
  ["CLIPBOARD_", "clipboardFailed"],
  ["EXTERNAL_FILE_CHANGED", "externalFileChanged"],
  ["PISKEL_VERSION_UNSUPPORTED", "piskelVersionUnsupported"],
  ["ANIMATION_IMPORT_LIMIT", "animationImportLimit"],
  ["ANIMATION_IMPORT_INVALID", "animationImportInvalid"],
];

export function errorMessageKey(text: string): MessageKey {
  for (const [test, key] of ERROR_MESSAGE_ROWS) if (text.includes(test)) return key;
  return "errorBody";
}

/** An error object gives its kind and message ("TypeError: …"); anything else its text. */
export function errorText(error: unknown): string {
  if (error instanceof Error) return `${error.name}: ${error.message}`;
  return String(error);
}

export type Action = () => unknown;

export class ActionRunner {
  private running = false;

  constructor(
    private readonly onBusyChange: (busy: boolean) => void,
    private readonly onError: (key: MessageKey) => void,
    private readonly log: (error: unknown) => void = (error) => console.error(error),
  ) {}

  get busy(): boolean {
    return this.running;
  }

  async run(action: Action): Promise<void> {
    if (this.running) return;
    this.running = true;
    this.onBusyChange(true);
    try {
      await action();
    } catch (error) {
      this.log(error);
      this.onError(errorMessageKey(errorText(error)));
    } finally {
      this.running = false;
      this.onBusyChange(false);
    }
  }
}
