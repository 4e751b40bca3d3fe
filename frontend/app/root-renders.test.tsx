// @vitest-environment jsdom
import { act, cleanup, render } from "@testing-library/react";
import { Profiler } from "react";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { setLanguage, setupI18n } from "../i18n";
import { testEngine, testProject } from "../model/engine-fixtures";
import type { EditorEngine } from "../model/engine";
import { withoutCanvasContext } from "../panels/panel-test-helpers";
import { App } from "./App";

// The root works out its display name once per render: counting the calls counts its renders.
const renders = vi.hoisted(() => ({ count: 0 }));
vi.mock("./title", async (original) => {
  const actual = await original<typeof import("./title")>();
  return {
    ...actual,
    previewDisplayName: (...args: Parameters<typeof actual.previewDisplayName>) => {
      renders.count++;
      return actual.previewDisplayName(...args);
    },
  };
});

beforeAll(() => {
  setupI18n("en");
  withoutCanvasContext();
});
beforeEach(async () => {
  localStorage.clear();
  await setLanguage("en");
});
afterEach(cleanup);

const RED = 0xff0000ff;

/**
 * A pencil stroke of `moves` pointer moves, each one notifying like the canvas
 * does; answers the React commits of the moves after the first.
 */
function stroke(engine: EditorEngine, moves: number, from = 0): number {
  act(() => engine.beginStroke());
  let afterFirst = commits.count;
  for (let i = 0; i < moves; i++) {
    const x = (from + i) % 32;
    act(() => engine.line(x, 3, x, 4, RED));
    if (i === 0) afterFirst = commits.count;
  }
  const middle = commits.count - afterFirst;
  act(() => engine.endStroke());
  return middle;
}

/** Root renders, and commits of anything in the window, while `run` goes. */
function rendersDuring<T>(run: () => T): { root: number; commits: number; result: T } {
  const before = { root: renders.count, commits: commits.count };
  const result = run();
  return { root: renders.count - before.root, commits: commits.count - before.commits, result };
}

const commits = { count: 0 };
function renderWindow(engine: EditorEngine) {
  render(
    <Profiler id="window" onRender={() => commits.count++}>
      <App engine={engine} />
    </Profiler>,
  );
}

describe("editor root during a stroke", () => {
  it.each([
    // A clean document turns dirty on the first painted pixel, and the committed stroke enables undo.
    { name: "clean document", prepare: (_engine: EditorEngine) => {}, most: 2 },
    // Already dirty with undo available: nothing the root shows changes.
    { name: "dirty document with history", prepare: (engine: EditorEngine) => stroke(engine, 1, 20), most: 0 },
  ])("renders at most at stroke start and end across 50 moves ($name)", ({ prepare, most }) => {
    const engine = testEngine(3, 2, 32, 32);
    renderWindow(engine);
    prepare(engine);
    const revision = engine.getRevision();
    const count = rendersDuring(() => stroke(engine, 50));
    expect(engine.getRevision() - revision).toBeGreaterThanOrEqual(50);
    expect(count.root).toBeLessThanOrEqual(most);
    // Panels, timeline and inspector skip the moves too: React works at the start and the end only.
    expect(count.result).toBe(0);
    expect(count.commits).toBeLessThanOrEqual(4);
    expect(document.title).toBe("• Test — vintra");
    expect(document.querySelector<HTMLButtonElement>("button[aria-label='Undo (Ctrl+Z)']")?.disabled).toBe(false);
  });

  it("still follows what it shows: lock, undo back to clean, another document's size", () => {
    const engine = testEngine(1, 1, 32, 32);
    render(<App engine={engine} />);
    act(() => engine.updateLayer(0, { locked: true }));
    expect(document.querySelector(".canvas-footnote")?.textContent).toBe("This layer is locked. Unlock it to draw.");
    act(() => engine.undo());
    expect(document.title).toBe("Test — vintra");
    expect(document.querySelector<HTMLButtonElement>("button[aria-label='Undo (Ctrl+Z)']")?.disabled).toBe(true);
    expect(document.querySelector<HTMLButtonElement>("button[aria-label='Redo (Ctrl+Y)']")?.disabled).toBe(false);
    act(() => engine.replace({ ...testProject(2, 1, 48, 20), name: "Other" }));
    expect(document.querySelector(".document-size")?.textContent).toBe("48 × 20 px");
    expect(document.querySelector(".document-name")?.textContent).toBe("Other");
    expect(document.querySelector(".preview-caption")?.textContent).toBe("Frame 1 / 2 · 100 ms");
  });
});
