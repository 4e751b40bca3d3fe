// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { setupI18n } from "../i18n";
import { createProject } from "../model/document";
import { ImportConfirmDialog } from "./ImportConfirmDialog";

beforeAll(() => {
  setupI18n("en");
  // jsdom draws nothing; the dialog must work without a 2D context.
  HTMLCanvasElement.prototype.getContext = (() => null) as never;
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

function animation(durations: number[]) {
  const document = createProject(20, 10, "walk");
  document.frames = durations.map((durationMs, index) => ({ id: `f${index}`, durationMs, cels: [new Uint32Array(200)] }));
  return document;
}

describe("ImportConfirmDialog", () => {
  it("shows the name, the counts and each warning once", () => {
    render(
      <ImportConfirmDialog
        imported={{ document: animation([100, 200]), warnings: ["importGifFlattened", "importTimingAdjusted"] }}
        onClose={vi.fn()}
        onConfirm={vi.fn()}
      />,
    );
    expect(screen.getByText("walk")).toBeTruthy();
    expect(screen.getByText("20 × 10 px · 2 frames · 1 layers")).toBeTruthy();
    expect(screen.getAllByRole("listitem").map((item) => item.textContent)).toEqual([
      "GIF has no editable layer information and is imported as one layer. The editor previews it in a loop.",
      "Some timings were adjusted to 10–10000 ms. GIF frames with unspecified delays use 100 ms.",
    ]);
  });

  it("plays each frame for its own duration, wrapping; stepping stops playback", () => {
    vi.useFakeTimers();
    render(<ImportConfirmDialog imported={{ document: animation([100, 300]), warnings: [] }} onClose={vi.fn()} onConfirm={vi.fn()} />);
    const caption = () => document.querySelector(".import-confirm-frame")!.textContent;
    expect(caption()).toBe("Frame 1 / 2 · 100 ms");
    fireEvent.click(screen.getByRole("button", { name: "Play animation" }));
    act(() => vi.advanceTimersByTime(100));
    expect(caption()).toBe("Frame 2 / 2 · 300 ms");
    act(() => vi.advanceTimersByTime(299));
    expect(caption()).toBe("Frame 2 / 2 · 300 ms");
    act(() => vi.advanceTimersByTime(1));
    expect(caption()).toBe("Frame 1 / 2 · 100 ms");
    fireEvent.click(screen.getByRole("button", { name: "Previous frame" }));
    expect(caption()).toBe("Frame 2 / 2 · 300 ms");
    expect(screen.getByRole("button", { name: "Play animation" })).toBeTruthy();
  });

  it("plays a one-frame animation in place; cancel and confirm call their handlers", () => {
    vi.useFakeTimers();
    const onClose = vi.fn();
    const onConfirm = vi.fn();
    render(<ImportConfirmDialog imported={{ document: animation([50]), warnings: [] }} onClose={onClose} onConfirm={onConfirm} />);
    fireEvent.click(screen.getByRole("button", { name: "Play animation" }));
    act(() => vi.advanceTimersByTime(500));
    expect(document.querySelector(".import-confirm-frame")!.textContent).toBe("Frame 1 / 1 · 50 ms");
    fireEvent.click(screen.getByRole("button", { name: "Cancel" }));
    fireEvent.click(screen.getByRole("button", { name: "Import" }));
    expect([onClose.mock.calls.length, onConfirm.mock.calls.length]).toEqual([1, 1]);
  });
});
