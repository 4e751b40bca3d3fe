// @vitest-environment jsdom
// Playback and strokes must not re-render every card: a step changes two
// cards' playing mark, a stroke changes no card's values at all. A long
// animation's cards mount their pictures only near the strip's view, and
// another document's cards and layer rows are built after the commit that
// shows it.
import { act, cleanup, render } from "@testing-library/react";
import { useLayoutEffect, useState } from "react";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { setupI18n } from "../i18n";
import { testEngine, testProject } from "../model/engine-fixtures";
import type { EditorEngine } from "../model/engine";
import { useEngineRevision } from "../ui/use-engine";
import { FramesPanel } from "./FramesPanel";
import { LayersPanel } from "./LayersPanel";

const thumbnailRenders = new Map<string, number>();
vi.mock("../canvas/PixelCanvas", () => ({
  PixelCanvas: ({ frameId }: { frameId: string }) => {
    thumbnailRenders.set(frameId, (thumbnailRenders.get(frameId) ?? 0) + 1);
    return <canvas data-thumbnail={frameId} />;
  },
}));

beforeAll(() => {
  setupI18n("en");
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

const panel = (engine: EditorEngine, playingId = "f0", playing = true) => (
  <FramesPanel engine={engine} busy={false} playing={playing} playingId={playingId} onPlay={() => {}} edit={(change) => change()} activeTag="" onTagChange={() => {}} onTags={() => {}} />
);
const pictured = () => [...document.querySelectorAll<HTMLElement>("canvas[data-thumbnail]")].map((canvas) => canvas.dataset.thumbnail);

/** A stand-in for the web view's observer: the test says which watched elements are near. */
class FakeObserver {
  static all: FakeObserver[] = [];
  readonly watched = new Set<Element>();
  constructor(
    readonly report: (entries: Array<{ target: Element; isIntersecting: boolean }>) => void,
    readonly options: { root: Element; rootMargin: string },
  ) {
    FakeObserver.all.push(this);
  }
  observe(element: Element) {
    this.watched.add(element);
  }
  unobserve(element: Element) {
    this.watched.delete(element);
  }
  disconnect() {
    this.watched.clear();
  }
  /** Reports the watched cards of these frames as near and every other as far. */
  static near(ids: string[]) {
    for (const observer of FakeObserver.all) {
      const entries = [...observer.watched].map((target) => ({ target, isIntersecting: ids.includes(target.closest<HTMLElement>(".frame-card")!.dataset.frameId!) }));
      act(() => observer.report(entries));
    }
  }
}

describe("frame cards", () => {
  it("re-render only where their own values change", () => {
    const engine = testEngine(128);
    const view = render(panel(engine, "f0"));
    thumbnailRenders.clear();
    view.rerender(panel(engine, "f1"));
    expect([...thumbnailRenders.keys()].sort()).toEqual(["f0", "f1"]);

    thumbnailRenders.clear();
    act(() => {
      engine.beginStroke();
      engine.setPixel(1, 1, 0xff0000ff);
      engine.emit();
    });
    expect(thumbnailRenders.size).toBe(0);
  });

  it("show their pictures only while near the strip's view, all of them where nothing tells", () => {
    render(panel(testEngine(8), "f0", false));
    expect(pictured()).toHaveLength(8);
    cleanup();

    FakeObserver.all = [];
    vi.stubGlobal("IntersectionObserver", FakeObserver);
    render(panel(testEngine(128), "f0", false));
    const strip = document.querySelector(".frame-strip")!;
    expect(FakeObserver.all.map((observer) => observer.options.root)).toEqual([strip]);
    expect(FakeObserver.all[0].watched.size).toBe(128);
    expect(document.querySelectorAll(".frame-card")).toHaveLength(128);
    expect(pictured()).toEqual([]);
    FakeObserver.near(["f0", "f1", "f2"]);
    expect(pictured()).toEqual(["f0", "f1", "f2"]);
    // A scroll to the end: the first cards leave, the last ones come.
    FakeObserver.near(["f126", "f127"]);
    expect(pictured()).toEqual(["f126", "f127"]);
    // Every card keeps its place whether its picture shows or not.
    expect(document.querySelectorAll(".frame-card .frame-thumb")).toHaveLength(128);
  });

  it("of another document, and its layer rows, are built after the commit that shows it", () => {
    const engine = testEngine(2, 1);
    const seen: Array<[number, number]> = [];
    // Follows the engine as the root does, noting what each of its commits finds in the page.
    function Probe() {
      useEngineRevision(engine);
      useLayoutEffect(() => {
        seen.push([document.querySelectorAll(".frame-card").length, document.querySelectorAll(".layer-row").length]);
      });
      return null;
    }
    render(
      <>
        {panel(engine, "f0", false)}
        <LayersPanel engine={engine} busy={false} edit={(change) => change()} />
        <Probe />
      </>,
    );
    expect(seen).toEqual([[2, 1]]);
    act(() => engine.replace(testProject(128, 32, 8, 8)));
    expect(seen[1]).toEqual([0, 0]);
    expect(seen.length).toBe(2);
    expect(document.querySelectorAll(".frame-card")).toHaveLength(128);
    expect(document.querySelectorAll(".layer-row")).toHaveLength(32);
    expect(document.querySelector('.frame-card[aria-current="true"]')?.getAttribute("data-frame-id")).toBe("f0");
  });

  it("and layer rows follow an action's start in a commit after the one that shows the busy editor", () => {
    const engine = testEngine(128, 32);
    const seen: boolean[][] = [];
    let setBusy: (busy: boolean) => void = () => {};
    function Root() {
      const [busy, update] = useState(false);
      setBusy = update;
      const edit = (change: () => void) => change();
      useLayoutEffect(() => {
        const card = document.querySelector<HTMLButtonElement>(".frame-card")!;
        const row = document.querySelector<HTMLButtonElement>(".layer-row .layer-select")!;
        seen.push([busy, card.disabled, row.disabled]);
      });
      return (
        <>
          <FramesPanel engine={engine} busy={busy} playing={false} playingId="f0" onPlay={() => {}} edit={edit} activeTag="" onTagChange={() => {}} onTags={() => {}} />
          <LayersPanel engine={engine} busy={busy} edit={edit} />
        </>
      );
    }
    render(<Root />);
    act(() => setBusy(true));
    expect(seen[1]).toEqual([true, false, false]);
    expect(document.querySelector<HTMLButtonElement>(".frame-card")!.disabled).toBe(true);
    expect(document.querySelector<HTMLButtonElement>(".layer-row .layer-select")!.disabled).toBe(true);
    act(() => setBusy(false));
    expect(document.querySelector<HTMLButtonElement>(".frame-card")!.disabled).toBe(false);
  });
});
