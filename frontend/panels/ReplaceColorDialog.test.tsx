// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { setupI18n } from "../i18n";
import type { EditorEngine } from "../model/engine";
import { testEngine } from "../model/engine-fixtures";
import { REPLACE_COUNT_DELAY_MS, ReplaceColorDialog, defaultReplacement } from "./ReplaceColorDialog";

beforeAll(() => {
  setupI18n("en");
});
beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const WHITE = 0xffffffff;
const RED = 0xff0000ff;

/** Two frames, two layers, 4 × 4: white in the top row of every cel, red at (0, 3) of frame 0 layer 0. */
function scene(): EditorEngine {
  const engine = testEngine(2, 2, 4, 4);
  for (const frame of engine.document.frames) for (const cel of frame.cels) cel.fill(WHITE, 0, 4);
  engine.document.frames[0].cels[0][12] = RED;
  return engine;
}

function open(engine: EditorEngine, color = "#ffffff") {
  const onClose = vi.fn();
  const onConfirm = vi.fn();
  render(<ReplaceColorDialog engine={engine} color={color} onClose={onClose} onConfirm={onConfirm} />);
  return { onClose, onConfirm };
}

const count = () => document.querySelector(".replace-count")!.textContent;
const apply = () => screen.getByRole("button", { name: "Replace" }) as HTMLButtonElement;
const hex = (field: "Replace" | "With") => screen.getByLabelText(`${field} HEX`) as HTMLInputElement;
const picker = (field: "Replace" | "With") => screen.getByLabelText(`${field} color picker`) as HTMLInputElement;
const scope = () => document.querySelector<HTMLSelectElement>(".replace-form select")!;
const rest = () => act(() => vi.advanceTimersByTime(REPLACE_COUNT_DELAY_MS));

describe("ReplaceColorDialog", () => {
  it("starts from the active colour with #17191e as the target for white, else white", () => {
    expect(defaultReplacement("#FFFFFF")).toBe("#17191e");
    expect(defaultReplacement("#123456")).toBe("#ffffff");
    open(scene(), "#FFFFFF");
    expect(hex("Replace").value).toBe("#ffffff");
    expect(hex("With").value).toBe("#17191e");
    expect(count()).toBe("4 pixels will change");
    expect(screen.getByText("Locked and hidden layers are skipped.")).toBeTruthy();
  });

  it("counts per scope and honours the selection only for the current cel", () => {
    const engine = scene();
    engine.setSelection({ x: 0, y: 0, width: 2, height: 1 });
    open(engine);
    expect(count()).toBe("2 pixels will change");
    expect(screen.getByText("Only pixels inside the selection are replaced.")).toBeTruthy();
    fireEvent.change(scope(), { target: { value: "frame" } });
    expect(count()).toBe("2 pixels will change");
    rest();
    expect(count()).toBe("8 pixels will change");
    fireEvent.change(scope(), { target: { value: "document" } });
    rest();
    expect(count()).toBe("16 pixels will change");
  });

  it("disables Replace and says so while a text is not six hex digits", () => {
    open(scene());
    fireEvent.change(hex("With"), { target: { value: "#12345" } });
    expect(count()).toBe("0 pixels will change");
    expect(screen.getByRole("alert").textContent).toBe("Enter colors as # followed by six hex digits.");
    expect(apply().disabled).toBe(true);
    expect(picker("With").value).toBe("#000000");
  });

  it("lower-cases typed text and shows 0 for equal colours at once", () => {
    open(scene());
    fireEvent.change(hex("With"), { target: { value: "#FFFFFF" } });
    expect(hex("With").value).toBe("#ffffff");
    expect(count()).toBe("0 pixels will change");
    expect(apply().disabled).toBe(true);
  });

  it("does not rescan the document while the target picker moves, and scans a new source once it rests", () => {
    const engine = scene();
    const countColor = vi.spyOn(engine, "countColor");
    open(engine);
    fireEvent.change(scope(), { target: { value: "document" } });
    rest();
    const scans = countColor.mock.calls.length;
    for (let i = 0; i < 40; i++) fireEvent.input(picker("With"), { target: { value: `#0000${(i + 16).toString(16)}` } });
    rest();
    expect(countColor.mock.calls.length).toBe(scans);
    expect(count()).toBe("16 pixels will change");

    for (let i = 0; i < 40; i++) fireEvent.input(picker("Replace"), { target: { value: `#ff00${(i + 16).toString(16)}` } });
    expect(countColor.mock.calls.length).toBe(scans);
    fireEvent.input(picker("Replace"), { target: { value: "#ff0000" } });
    rest();
    expect(countColor.mock.calls.length).toBe(scans + 1);
    expect(count()).toBe("1 pixels will change");
    // Back to a colour counted before: no scan.
    fireEvent.input(picker("Replace"), { target: { value: "#ffffff" } });
    expect(count()).toBe("16 pixels will change");
    expect(countColor.mock.calls.length).toBe(scans + 1);
  });

  it("decides on the real count when applied before a new colour was counted", () => {
    const { onConfirm } = open(scene());
    fireEvent.input(picker("Replace"), { target: { value: "#00ff00" } });
    // The shown count is still white's; applying now must not replace a colour that is not there.
    fireEvent.click(apply());
    expect(onConfirm).not.toHaveBeenCalled();
    fireEvent.input(picker("Replace"), { target: { value: "#ff0000" } });
    rest();
    fireEvent.click(apply());
    expect(onConfirm).toHaveBeenCalledWith("#ff0000", "#17191e", "cel");
  });

  it("forgets counts when the document changes", () => {
    const engine = scene();
    open(engine);
    expect(count()).toBe("4 pixels will change");
    act(() => {
      engine.replaceColor("#ffffff", "#000000", "cel");
    });
    rest();
    expect(count()).toBe("0 pixels will change");
  });

  it("closes on Cancel and on Escape", () => {
    const { onClose } = open(scene());
    fireEvent.click(screen.getByRole("button", { name: "Cancel" }));
    fireEvent(document.querySelector("dialog")!, new Event("cancel", { cancelable: true }));
    expect(onClose).toHaveBeenCalledTimes(2);
  });
});
