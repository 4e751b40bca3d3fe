/** What the editor sends the detached preview: the shown frame and how the editor looks. */
import type { Language } from "../i18n";
import { MAX_NAME_LENGTH } from "../model/document";
import type { EditorEngine } from "../model/engine";
import { playbackView, type PlaybackSteps } from "../panels/playback";
import type { AppearanceSettings } from "../styles/appearance";
import type { PreviewFrameFields } from "../preview/preview-protocol";

export interface PreviewSourceInput {
  engine: EditorEngine;
  steps: PlaybackSteps;
  playing: boolean;
  activeTag: string;
  displayName: string;
  /** The editor takes a play/pause request now: no action runs and no dialog is open. */
  canControl: boolean;
  language: Language;
  appearance: AppearanceSettings;
}

/** The frame fields; null while the shown frame's composite is being blended in the background. */
export function previewFrameFields({ engine, steps, playing, activeTag, displayName, canControl, language, appearance }: PreviewSourceInput): PreviewFrameFields | null {
  const { effectiveTag, shownFrame } = playbackView({ engine, steps, playing, activeTag });
  const document = engine.document;
  const shownIndex = document.frames.indexOf(shownFrame);
  const pixels = engine.compositeAtHand(shownFrame.id);
  if (pixels === null) return null;
  return {
    width: document.width,
    height: document.height,
    pixels,
    // A file's name may be longer than a document's; the preview takes at most a document name's length.
    name: displayName.slice(0, MAX_NAME_LENGTH),
    tag: document.tags?.find((tag) => tag.id === effectiveTag)?.name ?? "",
    frameCount: document.frames.length,
    frameIndex: Math.max(0, shownIndex),
    durationMs: shownFrame.durationMs,
    playing,
    canControl,
    language,
    appearance,
  };
}
