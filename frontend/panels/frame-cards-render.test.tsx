// @vitest-environment jsdom
// Playback and strokes must not re-render every card: a step changes two
// cards' playing mark, a stroke changes no card's values at all.
import { act, cleanup, render } from "@testing-library/react";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { setupI18n } from "../i18n";
import { testEngine } from "../model/engine-fixtures";
import { FramesPanel } from "./FramesPanel";

const thumbnailRenders = new Map<string, number>();
vi.mock("../canvas/PixelCanvas", () => ({
  PixelCanvas: ({ frameId }: { frameId: string }) => {
    thumbnailRenders.set(frameId, (thumbnailRenders.get(frameId) ?? 0) + 1);
    return null;
  },
}));

beforeAll(() => {
  setupI18n("en");
});
afterEach(cleanup);

describe("frame cards", () => {
  it("re-render only where their own values change", () => {
    const engine = testEngine(128);
    const edit = (change: () => void) => change();
    const panel = (playingId: string) => (
      <FramesPanel engine={engine} busy={false} playing playingId={playingId} onPlay={() => {}} edit={edit} activeTag="" onTagChange={() => {}} onTags={() => {}} />
    );
    const view = render(panel("f0"));
    thumbnailRenders.clear();
    view.rerender(panel("f1"));
    expect([...thumbnailRenders.keys()].sort()).toEqual(["f0", "f1"]);

    thumbnailRenders.clear();
    act(() => {
      engine.beginStroke();
      engine.setPixel(1, 1, 0xff0000ff);
      engine.emit();
    });
    expect(thumbnailRenders.size).toBe(0);
  });
});
