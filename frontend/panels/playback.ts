/**
 * The playback loop the root runs: which frame is shown, and the timer that
 * steps through the active tag's sequence.
 *
 * One timer per shown frame, armed for that frame's duration. The wait is
 * measured from the moment the frame became the shown one (the previous
 * timer's deadline), not from when React got round to the effect, so render
 * and scheduling delays do not pile up and short durations keep their rate.
 * Any other restart (an edit, another document, another tag) starts the wait
 * anew from now.
 */
import { useEffect, useRef } from "react";
import { tagSequence, type Frame, type Project } from "../model/document";
import type { EditorEngine } from "../model/engine";

/** The tag playback follows: the chosen one while the document still has it, else all frames (""). */
export function effectiveTagId(document: Pick<Project, "tags">, activeTag: string): string {
  return activeTag !== "" && document.tags?.some((tag) => tag.id === activeTag) ? activeTag : "";
}

/** The frame index shown: the sequence's step while playing, else the current frame. */
export function shownFrameIndex(sequence: readonly number[], playing: boolean, playStep: number, currentIndex: number): number {
  if (!playing || sequence.length === 0) return currentIndex;
  return sequence[((playStep % sequence.length) + sequence.length) % sequence.length];
}

export interface PlaybackState {
  playing: boolean;
  playStep: number;
  setPlayStep(update: (step: number) => number): void;
  activeTag: string;
}

export interface PlaybackView {
  effectiveTag: string;
  sequence: number[];
  shownIndex: number;
  shownFrame: Frame;
}

type Clock = () => number;
const defaultClock: Clock = () => performance.now();

/**
 * Derives the shown frame and, while playing, runs its timer. The caller must
 * re-render on engine notifications (the timer restarts with the revision).
 */
export function usePlaybackLoop(engine: EditorEngine, state: PlaybackState, clock: Clock = defaultClock): PlaybackView {
  const { playing, playStep, setPlayStep, activeTag } = state;
  const document = engine.document;
  const effectiveTag = effectiveTagId(document, activeTag);
  const sequence = tagSequence(document, effectiveTag);
  const shownIndex = shownFrameIndex(sequence, playing, playStep, engine.frameIndex);
  const shownFrame = document.frames[shownIndex] ?? engine.frame;
  const revision = engine.getRevision();
  const length = sequence.length;
  const duration = shownFrame.durationMs;

  // Set by a timer that advanced the step: when the next frame's wait began.
  const stepStartedAt = useRef<number | null>(null);

  useEffect(() => {
    const startedAt = stepStartedAt.current;
    stepStartedAt.current = null;
    if (!playing || length === 0) return;
    const now = clock();
    const due = (startedAt ?? now) + duration;
    const timer = setTimeout(() => {
      const fired = clock();
      // A stall longer than a whole frame (a hidden window, a long action) restarts
      // the schedule instead of rushing through the frames it missed.
      stepStartedAt.current = fired - due > duration ? fired : due;
      setPlayStep((step) => (step + 1) % length);
    }, Math.max(0, due - now));
    return () => clearTimeout(timer);
  }, [playing, playStep, revision, document, effectiveTag, length, duration, setPlayStep, clock]);

  return { effectiveTag, sequence, shownIndex, shownFrame };
}
