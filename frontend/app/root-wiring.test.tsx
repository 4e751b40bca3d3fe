// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { App } from "./App";
import { setLanguage, setupI18n } from "../i18n";
import { testEngine } from "../model/engine-fixtures";
import { withoutCanvasContext } from "../panels/panel-test-helpers";

beforeAll(() => {
  setupI18n("en");
  withoutCanvasContext();
});
beforeEach(async () => {
  localStorage.clear();
  await setLanguage("en");
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const timeline = () => document.querySelector(".timeline")!;
const playingCard = () => timeline().querySelector<HTMLElement>(".frame-card.playing")?.dataset.frameId;

describe("panels in the editor root", () => {
  it("plays the active tag, and an edit from a panel stops playback where the engine's frame was", () => {
    vi.useFakeTimers();
    const engine = testEngine(4);
    engine.document.tags = [{ id: "t", name: "tail", frameIds: ["f2", "f3"] }];
    render(<App engine={engine} />);
    const select = timeline().querySelector<HTMLSelectElement>("select[aria-label='Playback range']")!;
    fireEvent.change(select, { target: { value: "t" } });
    fireEvent.click(timeline().querySelector<HTMLButtonElement>("button[aria-label='Play animation']")!);
    expect(playingCard()).toBe("f2");
    act(() => vi.advanceTimersByTime(100));
    expect(playingCard()).toBe("f3");
    expect(document.querySelector(".canvas-footnote")?.textContent).toBe("Looping animation");
    fireEvent.click(screen.getAllByRole("button", { name: "Add frame" })[0]);
    expect(playingCard()).toBeUndefined();
    expect(engine.document.frames).toHaveLength(5);
    expect(engine.frameIndex).toBe(1);
  });

  it("opens the tag dialog from the timeline and makes a new tag the playback range", () => {
    const engine = testEngine(3);
    render(<App engine={engine} />);
    fireEvent.click(screen.getByRole("button", { name: "Animation tags" }));
    fireEvent.change(screen.getByLabelText("Tag name"), { target: { value: "idle" } });
    fireEvent.click(screen.getByRole("button", { name: "Save tag" }));
    expect(document.querySelector(".tag-modal")).toBeNull();
    const select = timeline().querySelector<HTMLSelectElement>("select[aria-label='Playback range']")!;
    expect(select.value).toBe(engine.document.tags![0].id);
    expect(timeline().querySelector(".frame-card[data-tagged='true']")?.getAttribute("data-frame-id")).toBe("f0");
  });

  it("mounts the layer list in the inspector and the compact colour pair in the rail", () => {
    render(<App engine={testEngine(1, 2)} />);
    expect(document.querySelectorAll(".inspector .layer-row")).toHaveLength(2);
    expect(document.querySelector(".tool-rail .color-pair.compact .color-reset")).toBeNull();
    const rail = document.querySelector<HTMLElement>(".tool-rail")!;
    expect(within(rail).getByRole("button", { name: "Swap foreground and background (X)" })).toBeTruthy();
  });
});
