// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { setupI18n } from "../../i18n";
import { PanelSplitter, splitterDragSize, splitterKeySize, type SplitterAxis } from "./PanelSplitter";

beforeAll(() => {
  setupI18n("en");
  // jsdom has no pointer events; a mouse event with a pointer id is all the splitter reads.
  if (typeof PointerEvent === "undefined") {
    class TestPointerEvent extends MouseEvent {
      readonly pointerId: number;
      constructor(type: string, init: PointerEventInit = {}) {
        super(type, init);
        this.pointerId = init.pointerId ?? 0;
      }
    }
    globalThis.PointerEvent = TestPointerEvent as unknown as typeof PointerEvent;
  }
});
afterEach(cleanup);

describe("splitter sizes", () => {
  it.each([
    ["inspector", "ArrowLeft", false, 260],
    ["inspector", "ArrowLeft", true, 251],
    ["inspector", "ArrowRight", false, 240],
    ["timeline", "ArrowUp", false, 260],
    ["timeline", "ArrowDown", true, 249],
    ["timeline", "ArrowLeft", false, null],
    ["inspector", "Home", false, 220],
    ["inspector", "End", false, 420],
  ] as const)("%s %s (shift %s) gives %s", (axis, key, shift, expected) => {
    expect(splitterKeySize(axis, key, shift, 250, 220, 420)).toBe(expected);
  });

  it("clamps key steps at the ends", () => {
    expect(splitterKeySize("inspector", "ArrowLeft", false, 415, 220, 420)).toBe(420);
  });

  it.each([
    [250, 1000, 960, 290],
    [250, 1000, 1100, 220],
    [250, 1000, 400, 420],
  ])("dragging from %i at %i to %i gives %i", (start, from, to, expected) => {
    expect(splitterDragSize(start, from, to, 220, 420)).toBe(expected);
  });
});

function renderSplitter(axis: SplitterAxis = "inspector", disabled = false) {
  const props = { onPreview: vi.fn(), onCommit: vi.fn(), onReset: vi.fn() };
  const view = render(<PanelSplitter axis={axis} value={250} min={220} max={420} disabled={disabled} {...props} />);
  return { ...props, view, bar: screen.getByRole("separator") };
}

describe("PanelSplitter", () => {
  it("exposes its name, orientation and range", () => {
    const { bar } = renderSplitter("timeline");
    expect(bar.getAttribute("aria-label")).toBe("Resize timeline");
    expect(bar.getAttribute("aria-orientation")).toBe("horizontal");
    expect([bar.getAttribute("aria-valuemin"), bar.getAttribute("aria-valuenow"), bar.getAttribute("aria-valuemax")]).toEqual(["220", "250", "420"]);
  });

  it("previews while dragging and commits once on release", () => {
    const { bar, onPreview, onCommit } = renderSplitter();
    fireEvent.pointerDown(bar, { button: 0, pointerId: 1, clientX: 1000 });
    expect(bar.classList.contains("dragging")).toBe(true);
    fireEvent.pointerMove(bar, { pointerId: 1, clientX: 970 });
    fireEvent.pointerMove(bar, { pointerId: 2, clientX: 100 });
    expect(onPreview).toHaveBeenLastCalledWith(280);
    fireEvent.pointerUp(bar, { pointerId: 1, clientX: 970 });
    expect(onPreview).toHaveBeenLastCalledWith(null);
    expect(onCommit).toHaveBeenCalledExactlyOnceWith(280);
  });

  it("Escape during a drag restores the size and commits nothing; outside a drag it does nothing", () => {
    const { bar, onPreview, onCommit } = renderSplitter();
    const outer = vi.fn();
    window.addEventListener("keydown", outer);
    fireEvent.keyDown(window, { key: "Escape" });
    expect(outer).toHaveBeenCalledTimes(1);
    fireEvent.pointerDown(bar, { button: 0, pointerId: 1, clientX: 1000 });
    fireEvent.pointerMove(bar, { pointerId: 1, clientX: 900 });
    fireEvent.keyDown(window, { key: "Escape" });
    expect(outer).toHaveBeenCalledTimes(1);
    expect(onPreview).toHaveBeenLastCalledWith(null);
    fireEvent.pointerUp(bar, { pointerId: 1, clientX: 900 });
    expect(onCommit).not.toHaveBeenCalled();
    window.removeEventListener("keydown", outer);
  });

  it("does not commit a release at the start value", () => {
    const { bar, onCommit } = renderSplitter();
    fireEvent.pointerDown(bar, { button: 0, pointerId: 1, clientX: 1000 });
    fireEvent.pointerUp(bar, { pointerId: 1, clientX: 1000 });
    expect(onCommit).not.toHaveBeenCalled();
  });

  it("commits key steps and resets on double click", () => {
    const { bar, onCommit, onReset } = renderSplitter();
    fireEvent.keyDown(bar, { key: "ArrowLeft", shiftKey: true });
    expect(onCommit).toHaveBeenCalledWith(251);
    fireEvent.doubleClick(bar);
    expect(onReset).toHaveBeenCalled();
  });

  it("ignores everything while disabled", () => {
    const { bar, onPreview, onCommit, onReset } = renderSplitter("inspector", true);
    expect(bar.tabIndex).toBe(-1);
    fireEvent.pointerDown(bar, { button: 0, pointerId: 1, clientX: 1000 });
    fireEvent.pointerMove(bar, { pointerId: 1, clientX: 900 });
    fireEvent.keyDown(bar, { key: "End" });
    fireEvent.doubleClick(bar);
    expect([onPreview, onCommit, onReset].every((fn) => fn.mock.calls.length === 0)).toBe(true);
  });

  it("ends a drag without committing when it becomes disabled", () => {
    const { bar, onPreview, onCommit, view } = renderSplitter();
    fireEvent.pointerDown(bar, { button: 0, pointerId: 1, clientX: 1000 });
    fireEvent.pointerMove(bar, { pointerId: 1, clientX: 950 });
    view.rerender(<PanelSplitter axis="inspector" value={250} min={220} max={420} disabled onPreview={onPreview} onCommit={onCommit} onReset={() => undefined} />);
    expect(onPreview).toHaveBeenLastCalledWith(null);
    fireEvent.pointerUp(bar, { pointerId: 1, clientX: 950 });
    expect(onCommit).not.toHaveBeenCalled();
  });
});
