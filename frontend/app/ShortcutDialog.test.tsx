// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { setupI18n } from "../i18n";
import { ShortcutDialog } from "./ShortcutDialog";
import { DEFAULT_SHORTCUTS, type ShortcutBindings } from "../keys/shortcuts";

beforeAll(() => setupI18n("en"));
afterEach(cleanup);

function open(bindings: ShortcutBindings = DEFAULT_SHORTCUTS, answer: string | null = null) {
  const onSave = vi.fn(() => answer);
  const onClose = vi.fn();
  render(<ShortcutDialog bindings={bindings} raw="stored" warning="" onSave={onSave as never} onClose={onClose} />);
  return { onSave, onClose };
}
const record = (command: string) => screen.getByRole("button", { name: `Set shortcut: ${command}` });
const reset = (command: string) => screen.getByRole("button", { name: `Restore default: ${command}` });
const message = () => document.querySelector(".shortcut-message")!.textContent;
const key = (target: Element, init: KeyboardEventInit) => fireEvent.keyDown(target, init);

describe("shortcut dialog", () => {
  it("records a chord, refusing reserved ones and naming the owner of a taken one", () => {
    const { onSave } = open();
    const pencil = record("Pencil");
    fireEvent.click(pencil);
    expect([pencil.textContent, pencil.getAttribute("aria-pressed")]).toEqual(["Press keys…", "true"]);
    key(pencil, { key: "Control", code: "ControlLeft", ctrlKey: true });
    expect(message()).toBe("");
    key(pencil, { key: "w", code: "KeyW", ctrlKey: true });
    expect(message()).toBe("This key is unavailable or reserved. Try another combination.");
    key(pencil, { key: "F2", code: "F2" });
    expect(message()).toBe("This key is unavailable or reserved. Try another combination.");
    key(pencil, { key: "e", code: "KeyE" });
    expect(message()).toBe("Already used by “Eraser”. Change that binding first.");
    expect(pencil.getAttribute("aria-pressed")).toBe("true");
    key(pencil, { key: "K", code: "KeyK", shiftKey: true });
    expect([message(), pencil.textContent, pencil.getAttribute("aria-pressed")]).toEqual(["Captured. Save shortcuts to apply.", "Shift+K", "false"]);
    fireEvent.click(screen.getByRole("button", { name: "Save shortcuts" }));
    expect(onSave).toHaveBeenCalledWith({ ...DEFAULT_SHORTCUTS, pencil: "Shift+K" }, "stored");
  });

  it("Escape stops recording without closing; Tab passes through", () => {
    const { onClose } = open();
    const undo = record("Undo");
    fireEvent.click(undo);
    key(undo, { key: "Tab", code: "Tab" });
    expect(undo.getAttribute("aria-pressed")).toBe("true");
    key(undo, { key: "Escape", code: "Escape" });
    expect([undo.textContent, onClose.mock.calls.length]).toEqual(["Ctrl+Z", 0]);
  });

  it("resets one command unless another owns its default, and all at once", () => {
    open({ ...DEFAULT_SHORTCUTS, pencil: "Shift+B", eraser: "B" });
    expect(reset("Fill")).toHaveProperty("disabled", true);
    fireEvent.click(reset("Pencil"));
    expect(message()).toBe("Already used by “Eraser”. Change that binding first.");
    fireEvent.click(reset("Eraser"));
    fireEvent.click(reset("Pencil"));
    expect([record("Pencil").textContent, record("Eraser").textContent, message()]).toEqual(["B", "E", ""]);
    fireEvent.click(record("Fill"));
    key(record("Fill"), { key: "q", code: "KeyQ" });
    fireEvent.click(screen.getByRole("button", { name: "Restore all defaults" }));
    expect(record("Fill").textContent).toBe("G");
  });

  it("closes when saved and keeps the edits with the answer when not", () => {
    const saved = open();
    fireEvent.click(screen.getByRole("button", { name: "Save shortcuts" }));
    expect(saved.onClose).toHaveBeenCalledTimes(1);
    cleanup();
    const refused = open(DEFAULT_SHORTCUTS, "shortcutStorageConflict");
    fireEvent.click(screen.getByRole("button", { name: "Save shortcuts" }));
    expect([message(), refused.onClose.mock.calls.length]).toEqual(["Another window changed the settings. Close and reopen this dialog before editing.", 0]);
  });

  it("lists the 39 commands with their chords and labels without the texts' own chords", () => {
    open();
    const rows = [...document.querySelectorAll(".shortcut-row")];
    expect(rows).toHaveLength(39);
    expect([rows[12].querySelector(".shortcut-label")!.textContent, rows[12].querySelector("kbd")!.textContent]).toEqual(["Save as", "Ctrl+Shift+S"]);
  });
});
