// @vitest-environment jsdom
import { act, cleanup, render } from "@testing-library/react";
import { useState } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { EditorEngine } from "../model/engine";
import { testEngine } from "../model/engine-fixtures";
import { PlaybackSteps, ShownFrame, usePlaybackTimer } from "./playback";

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

interface Controls {
  setPlaying(playing: boolean): void;
  setActiveTag(id: string): void;
}

function mountLoop(engine: EditorEngine, activeTag = "", clock = () => Date.now()) {
  const controls = {} as Controls;
  const steps = new PlaybackSteps();
  let rootRenders = 0;
  function Timer(props: Parameters<typeof usePlaybackTimer>[0]) {
    usePlaybackTimer(props, clock);
    return null;
  }
  function Root() {
    rootRenders++;
    const [playing, setPlaying] = useState(true);
    const [tag, setTag] = useState(activeTag);
    controls.setPlaying = (value) => {
      steps.set(0);
      setPlaying(value);
    };
    controls.setActiveTag = setTag;
    const input = { engine, steps, playing, activeTag: tag };
    return (
      <>
        <Timer {...input} />
        <ShownFrame {...input}>{({ shownFrame }) => <p data-testid="shown">{shownFrame.id}</p>}</ShownFrame>
      </>
    );
  }
  render(<Root />);
  const current = () => document.querySelector("[data-testid=shown]")!.textContent!;
  /** The shown frame after each of `steps` timer periods of `ms`. */
  const play = (steps: number, ms: number) => {
    const seen = [current()];
    for (let i = 1; i < steps; i++) {
      act(() => vi.advanceTimersByTime(ms));
      seen.push(current());
    }
    return seen;
  };
  return { controls, current, play, rootRenders: () => rootRenders };
}

describe("playback loop", () => {
  it("plays a ping-pong tag over frames 2..4 as 2 3 4 3 2 3 4 without re-rendering the root", () => {
    const engine = testEngine(6);
    engine.document.tags = [{ id: "t", name: "bounce", frameIds: ["f1", "f2", "f3"], direction: "pingpong" }];
    const { play, rootRenders } = mountLoop(engine, "t");
    const before = rootRenders();
    expect(play(7, 100)).toEqual(["f1", "f2", "f3", "f2", "f1", "f2", "f3"]);
    expect(rootRenders()).toBe(before);
  });

  it.each([
    ["forward", ["f0", "f1", "f2", "f0"]],
    ["reverse", ["f2", "f1", "f0", "f2"]],
  ] as const)("plays all frames %s when the tag covers them", (direction, expected) => {
    const engine = testEngine(3);
    engine.document.tags = [{ id: "t", name: "all", frameIds: ["f0", "f1", "f2"], direction }];
    expect(mountLoop(engine, "t").play(4, 100)).toEqual(expected);
  });

  it("waits each frame's own duration", () => {
    const engine = testEngine(2);
    engine.document.frames[0].durationMs = 300;
    const { current } = mountLoop(engine);
    act(() => vi.advanceTimersByTime(299));
    expect(current()).toBe("f0");
    act(() => vi.advanceTimersByTime(1));
    expect(current()).toBe("f1");
    act(() => vi.advanceTimersByTime(100));
    expect(current()).toBe("f0");
  });

  it("keeps showing a one-frame tag", () => {
    const engine = testEngine(3);
    engine.document.tags = [{ id: "t", name: "still", frameIds: ["f1"] }];
    expect(mountLoop(engine, "t").play(4, 100)).toEqual(["f1", "f1", "f1", "f1"]);
  });

  it("restarts the wait when the engine changes, and falls back to all frames when the tag goes", () => {
    const engine = testEngine(3);
    engine.document.tags = [{ id: "t", name: "tail", frameIds: ["f1", "f2"] }];
    const { current } = mountLoop(engine, "t");
    act(() => vi.advanceTimersByTime(60));
    act(() => engine.selectLayer(0));
    act(() => vi.advanceTimersByTime(60));
    expect(current()).toBe("f1");
    act(() => vi.advanceTimersByTime(40));
    expect(current()).toBe("f2");
    // The step stays; it now counts through all frames.
    act(() => engine.deleteAnimationTag("t"));
    expect(current()).toBe("f1");
    act(() => vi.advanceTimersByTime(100));
    expect(current()).toBe("f2");
  });

  it("shows the current frame and runs no timer when stopped", () => {
    const engine = testEngine(3);
    engine.selectFrame(2);
    const { controls, current } = mountLoop(engine);
    expect(current()).toBe("f0");
    act(() => controls.setPlaying(false));
    expect(current()).toBe("f2");
    expect(vi.getTimerCount()).toBe(0);
  });

  it("measures each wait from the previous deadline, so slow renders do not slow playback", () => {
    const engine = testEngine(4);
    let lag = 0;
    // Each reading of the clock lies 7 ms later than the one before, as if every render took that long.
    const { current } = mountLoop(engine, "", () => Date.now() + (lag += 7) - 7);
    act(() => vi.advanceTimersByTime(100));
    expect(current()).toBe("f1");
    act(() => vi.advanceTimersByTime(85));
    expect(current()).toBe("f1");
    act(() => vi.advanceTimersByTime(1));
    expect(current()).toBe("f2");
  });
});
