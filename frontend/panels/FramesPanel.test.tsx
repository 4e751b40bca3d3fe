// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { useCallback, useState } from "react";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { setupI18n } from "../i18n";
import { testEngine } from "../model/engine-fixtures";
import type { EditorEngine } from "../model/engine";
import { FramesPanel } from "./FramesPanel";
import { FRAME_DRAG_TYPE, dragPayload } from "./drag-data";
import { FakeDataTransfer, dragOnto, withoutCanvasContext } from "./panel-test-helpers";

beforeAll(() => {
  setupI18n("en");
  withoutCanvasContext();
});
afterEach(cleanup);

interface Harness {
  engine: EditorEngine;
  onPlay: ReturnType<typeof vi.fn>;
  onTagChange: ReturnType<typeof vi.fn>;
}

/** The panel with the root's edit rule: refused while busy, stops playback otherwise. */
function renderPanel(engine: EditorEngine, options: { busy?: boolean; playing?: boolean } = {}): Harness {
  const onPlay = vi.fn();
  const onTagChange = vi.fn();
  function Root() {
    const [playing, setPlaying] = useState(options.playing ?? false);
    const busy = options.busy ?? false;
    const edit = useCallback(
      (change: () => void) => {
        if (busy) return;
        setPlaying(false);
        change();
      },
      [busy],
    );
    return (
      <FramesPanel
        engine={engine}
        busy={busy}
        playing={playing}
        playingId={engine.document.frames[0].id}
        onPlay={onPlay}
        edit={edit}
        activeTag=""
        onTagChange={onTagChange}
        onTags={() => {}}
      />
    );
  }
  render(<Root />);
  return { engine, onPlay, onTagChange };
}

const cards = () => [...document.querySelectorAll<HTMLElement>(".frame-card")];
const card = (n: number) => cards()[n - 1];
const order = (engine: EditorEngine) => engine.document.frames.map((frame) => frame.id);
const selected = (engine: EditorEngine) => engine.selectedFrameIndices.map((index) => index + 1);

describe("FramesPanel selection", () => {
  it("selects ranges with Shift and adds ranges with Ctrl+Shift, keeping the anchor", () => {
    const engine = testEngine(5);
    renderPanel(engine);
    fireEvent.click(card(2));
    fireEvent.click(card(4), { shiftKey: true });
    expect(selected(engine)).toEqual([2, 3, 4]);
    expect(card(4).getAttribute("aria-current")).toBe("true");
    expect(card(2).getAttribute("aria-current")).toBeNull();
    fireEvent.click(card(1), { shiftKey: true, ctrlKey: true });
    expect(selected(engine)).toEqual([1, 2, 3, 4]);
    expect(screen.getByText("4 frames selected")).toBeTruthy();
    expect(card(1).getAttribute("aria-pressed")).toBe("true");
    expect(card(5).getAttribute("aria-pressed")).toBe("false");
    expect(document.querySelector(".frame-count")?.textContent).toBe("05");
  });

  it("keeps the only selected frame on Ctrl+click", () => {
    const engine = testEngine(3);
    renderPanel(engine);
    fireEvent.click(card(1), { ctrlKey: true });
    expect(selected(engine)).toEqual([1]);
  });

  it.each([
    ["ArrowRight", {}, [2], 2],
    ["End", {}, [5], 5],
    ["End", { shiftKey: true }, [1, 2, 3, 4, 5], 5],
    ["Home", {}, [1], 1],
    ["ArrowLeft", {}, [1], 1],
  ])("%s %o on a card selects %o", (key, modifiers, expected, focused) => {
    const engine = testEngine(5);
    renderPanel(engine);
    card(1).focus();
    fireEvent.keyDown(card(1), { key, ...modifiers });
    expect(selected(engine)).toEqual(expected);
    expect(document.activeElement).toBe(card(focused));
  });

  it("selects all with Ctrl+A, collapses with Escape, and deletes with Delete but never every frame", () => {
    const engine = testEngine(4);
    renderPanel(engine);
    fireEvent.keyDown(card(1), { key: "A", ctrlKey: true });
    expect(selected(engine)).toEqual([1, 2, 3, 4]);
    expect(screen.getByText(/keep at least one|at least one/i)).toBeTruthy();
    fireEvent.keyDown(card(1), { key: "Delete" });
    expect(engine.document.frames).toHaveLength(4);
    fireEvent.keyDown(card(1), { key: "Escape" });
    expect(selected(engine)).toEqual([1]);
    fireEvent.keyDown(card(1), { key: "Delete", repeat: true });
    expect(engine.document.frames).toHaveLength(4);
    fireEvent.keyDown(card(1), { key: "Backspace" });
    expect(engine.document.frames).toHaveLength(3);
  });

  it("ignores keys while playing, so Ctrl+Z, Delete and arrows change nothing", () => {
    const engine = testEngine(3);
    engine.addFrame();
    renderPanel(engine, { playing: true });
    const before = order(engine);
    for (const init of [{ key: "z", ctrlKey: true }, { key: "Delete" }, { key: "ArrowLeft" }, { key: "a", ctrlKey: true }]) {
      fireEvent.keyDown(card(1), init);
    }
    expect(order(engine)).toEqual(before);
    expect(selected(engine)).toEqual([2]);
    expect(card(1).draggable).toBe(false);
  });

  it("disables the cards and every document button while busy", () => {
    renderPanel(testEngine(3), { busy: true });
    expect(cards().every((element) => (element as HTMLButtonElement).disabled)).toBe(true);
    for (const name of ["Play animation", "Add frame", "Animation tags", "Delete frame"]) {
      expect((screen.getByRole("button", { name }) as HTMLButtonElement).disabled, name).toBe(true);
    }
  });
});

describe("FramesPanel duration field", () => {
  const field = () => document.querySelector<HTMLInputElement>(".duration-field input")!;
  const type = (text: string) => {
    fireEvent.focus(field());
    fireEvent.change(field(), { target: { value: text } });
    fireEvent.blur(field());
  };

  it("applies an integer in range to every selected frame in one history entry", () => {
    const engine = testEngine(3);
    renderPanel(engine);
    fireEvent.click(card(3), { shiftKey: true });
    type("15");
    expect(engine.document.frames.map((frame) => frame.durationMs)).toEqual([15, 15, 15]);
    expect(engine.undoStack).toHaveLength(1);
    expect(field().value).toBe("15");
  });

  it.each(["5", "10001", "12.5"])("puts the shown value back for %s", (text) => {
    const engine = testEngine(2);
    renderPanel(engine);
    type(text);
    expect(engine.document.frames[0].durationMs).toBe(100);
    expect(engine.undoStack).toHaveLength(0);
    expect(field().value).toBe("100");
  });

  it("leaves mixed durations alone when the empty field is left", () => {
    const engine = testEngine(2);
    engine.document.frames[1].durationMs = 250;
    renderPanel(engine);
    fireEvent.click(card(2), { shiftKey: true });
    expect(field().value).toBe("");
    expect(field().placeholder).toBe("Mixed");
    type("");
    expect(engine.undoStack).toHaveLength(0);
  });

  it("reverts on Escape and commits on Enter", () => {
    const engine = testEngine(1);
    renderPanel(engine);
    field().focus();
    fireEvent.change(field(), { target: { value: "300" } });
    fireEvent.keyDown(field(), { key: "Escape" });
    expect(field().value).toBe("100");
    expect(engine.frame.durationMs).toBe(100);
    field().focus();
    fireEvent.change(field(), { target: { value: "300" } });
    fireEvent.keyDown(field(), { key: "Enter" });
    expect(engine.frame.durationMs).toBe(300);
  });

  it("drops typed text when the selection changes meanwhile", () => {
    const engine = testEngine(2);
    renderPanel(engine);
    fireEvent.focus(field());
    fireEvent.change(field(), { target: { value: "300" } });
    act(() => engine.selectFrame(1));
    expect(field().value).toBe("100");
    fireEvent.blur(field());
    expect(engine.document.frames.map((frame) => frame.durationMs)).toEqual([100, 100]);
  });
});

describe("FramesPanel drag and drop", () => {
  it("moves the selected frames 1 and 5 after frame 2, and one undo restores the order", () => {
    const engine = testEngine(5);
    renderPanel(engine);
    fireEvent.click(card(5), { ctrlKey: true });
    const transfer = new FakeDataTransfer();
    fireEvent.dragStart(card(5), { dataTransfer: transfer });
    expect(transfer.effectAllowed).toBe("move");
    fireEvent.dragOver(card(2), { dataTransfer: transfer });
    expect(card(2).classList.contains("drop-target")).toBe(true);
    fireEvent.drop(card(2), { dataTransfer: transfer });
    expect(order(engine)).toEqual(["f1", "f0", "f4", "f2", "f3"]);
    expect(document.querySelector(".drop-target")).toBeNull();
    act(() => engine.undo());
    expect(order(engine)).toEqual(["f0", "f1", "f2", "f3", "f4"]);
  });

  it("makes an unselected dragged frame the only selected one", () => {
    const engine = testEngine(4);
    renderPanel(engine);
    fireEvent.click(card(2), { shiftKey: true });
    dragOnto(card(4), card(1));
    expect(order(engine)).toEqual(["f3", "f0", "f1", "f2"]);
    expect(selected(engine)).toEqual([1]);
  });

  it.each([
    ["another window's token", (engine: EditorEngine) => JSON.stringify({ id: "f4", token: "elsewhere", epoch: engine.documentEpoch })],
    ["an older epoch", (engine: EditorEngine) => JSON.stringify({ id: "f4", token: engine.dragToken, epoch: engine.documentEpoch - 1 })],
    ["unparsable data", () => "{not json"],
    ["an unknown frame", (engine: EditorEngine) => dragPayload(engine, "gone")],
  ])("ignores a drop carrying %s", (_, data) => {
    const engine = testEngine(5);
    engine.replace(engine.document);
    renderPanel(engine);
    const transfer = new FakeDataTransfer();
    transfer.setData(FRAME_DRAG_TYPE, data(engine));
    fireEvent.dragOver(card(2), { dataTransfer: transfer });
    fireEvent.drop(card(2), { dataTransfer: transfer });
    expect(order(engine)).toEqual(["f0", "f1", "f2", "f3", "f4"]);
    expect(engine.undoStack).toHaveLength(0);
  });

  it("does not mark a card for a drag without frame data", () => {
    renderPanel(testEngine(2));
    const transfer = new FakeDataTransfer();
    transfer.setData("text/plain", "hello");
    fireEvent.dragOver(card(2), { dataTransfer: transfer });
    expect(card(2).classList.contains("drop-target")).toBe(false);
  });
});

describe("FramesPanel buttons", () => {
  it("names the buttons after the selection and keeps them usable while playing", () => {
    const engine = testEngine(3);
    renderPanel(engine, { playing: true });
    expect(screen.getByRole("button", { name: "Duplicate frame" })).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Add frame" }));
    expect(engine.document.frames).toHaveLength(4);
    expect(screen.getByRole("button", { name: "Play animation" })).toBeTruthy();
    fireEvent.click(card(1), { shiftKey: true });
    expect(screen.getByRole("button", { name: "Duplicate selected frames" })).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Move selected frames later" }));
    expect(order(engine)[0]).toBe("f1");
    expect(selected(engine)).toEqual([2, 3]);
  });

  it("shows tag names as card tooltips and offers the tag playback select", () => {
    const engine = testEngine(3);
    engine.document.tags = [
      { id: "t1", name: "walk", frameIds: ["f0", "f1"] },
      { id: "t2", name: "jump", frameIds: ["f1"] },
    ];
    const { onTagChange } = renderPanel(engine);
    expect(card(2).title).toBe("walk · jump");
    expect(card(3).title).toBe("");
    const select = document.querySelector<HTMLSelectElement>("select[aria-label='Playback range']")!;
    expect([...select.options].map((option) => option.text)).toEqual(["All frames", "walk", "jump"]);
    fireEvent.change(select, { target: { value: "t2" } });
    expect(onTagChange).toHaveBeenCalledWith("t2");
  });

  it("shows the limit note when no frame can be added", () => {
    const engine = testEngine(128);
    renderPanel(engine);
    expect(document.querySelector(".frame-count")?.textContent).toBe("128");
    expect(document.querySelector(".frame-capacity")).not.toBeNull();
    expect((screen.getByRole("button", { name: "Add frame" }) as HTMLButtonElement).disabled).toBe(true);
  });
});
