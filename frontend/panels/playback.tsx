/**
 * Playback: which frame is shown, and the timer that steps through the
 * active tag's sequence.
 *
 * The step counter lives in a small store of its own rather than in the
 * root's React state: a step at 10 ms per frame must re-render only what
 * shows the running frame (the strip's marks, the preview, the captions),
 * not the whole editor.
 *
 * One timer per shown frame, armed for that frame's duration. The wait is
 * measured from the moment the frame became the shown one (the previous
 * timer's deadline), not from when React got round to the effect, so render
 * and scheduling delays do not pile up and short durations keep their rate.
 * Any other restart (an edit, another document, another tag, play pressed)
 * starts the wait anew from now.
 */
import { useEffect, useRef, useSyncExternalStore, type ReactNode } from "react";
import { useEngineFacts, useEngineRevision } from "../ui/use-engine";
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

/** The playback step counter, with its own subscribers. */
export class PlaybackSteps {
  private step = 0;
  private readonly listeners = new Set<() => void>();
  /** When the step the timer advanced to began its wait; null after any other change. */
  advancedAt: number | null = null;

  readonly subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  };

  readonly get = (): number => this.step;

  set(step: number, advancedAt: number | null = null): void {
    this.advancedAt = advancedAt;
    if (step === this.step) return;
    this.step = step;
    for (const listener of [...this.listeners]) listener();
  }
}

export interface PlaybackInput {
  engine: EditorEngine;
  steps: PlaybackSteps;
  playing: boolean;
  /** The chosen tag id; one the document lacks means all frames. */
  activeTag: string;
}

export interface PlaybackView {
  effectiveTag: string;
  sequence: number[];
  shownIndex: number;
  shownFrame: Frame;
}

/** What playback shows now, computed on demand (for callers outside React, such as the detached preview). */
export function playbackView({ engine, steps, playing, activeTag }: PlaybackInput): PlaybackView {
  const document = engine.document;
  const effectiveTag = effectiveTagId(document, activeTag);
  const sequence = tagSequence(document, effectiveTag);
  const shownIndex = shownFrameIndex(sequence, playing, steps.get(), engine.frameIndex);
  return { effectiveTag, sequence, shownIndex, shownFrame: document.frames[shownIndex] ?? engine.frame };
}

const stopped = () => 0;

/** The shown frame; re-renders the caller on steps only while playing (and on engine changes through the caller). */
export function usePlaybackView(input: PlaybackInput): PlaybackView {
  useSyncExternalStore(input.steps.subscribe, input.playing ? input.steps.get : stopped);
  return playbackView(input);
}

type Clock = () => number;
const defaultClock: Clock = () => performance.now();

/** Runs the timer of the shown frame while playing. */
export function usePlaybackTimer(input: PlaybackInput, clock: Clock = defaultClock): void {
  const { engine, steps, playing } = input;
  const revision = useEngineRevision(engine);
  const { effectiveTag, sequence, shownFrame } = usePlaybackView(input);
  const step = steps.get();
  const length = sequence.length;
  const duration = shownFrame.durationMs;
  const live = useRef(clock);
  live.current = clock;

  useEffect(() => {
    const startedAt = steps.advancedAt;
    steps.advancedAt = null;
    if (!playing || length === 0) return;
    const now = live.current();
    const due = (startedAt ?? now) + duration;
    const timer = setTimeout(() => {
      const fired = live.current();
      // A stall longer than a whole frame (a hidden window, a long action) restarts
      // the schedule instead of rushing through the frames it missed.
      steps.set((steps.get() + 1) % length, fired - due > duration ? fired : due);
    }, Math.max(0, due - now));
    return () => clearTimeout(timer);
  }, [steps, playing, step, revision, engine.document, effectiveTag, length, duration]);
}

/** Renders nothing; keeps the playback timer running for the root. */
export function PlaybackTimer(props: PlaybackInput) {
  usePlaybackTimer(props);
  return null;
}

/**
 * Renders `children` with the shown frame, re-rendering on playback steps and
 * on engine changes to what it shows (not on the pixels of a stroke).
 */
export function ShownFrame({ children, ...input }: PlaybackInput & { children(view: PlaybackView): ReactNode }) {
  useEngineFacts(input.engine, (engine) => {
    const { shownIndex, shownFrame } = playbackView(input);
    const document = engine.document;
    return { document, count: document.frames.length, shownIndex, id: shownFrame.id, durationMs: shownFrame.durationMs };
  });
  return <>{children(usePlaybackView(input))}</>;
}
