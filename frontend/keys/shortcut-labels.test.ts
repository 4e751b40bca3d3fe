import { describe, expect, it } from "vitest";
import { withShortcutLabel } from "./shortcut-labels";

describe("withShortcutLabel", () => {
  it.each([
    ["Save as (Ctrl+Shift+S)", "Ctrl+Alt+S", "Save as (Ctrl+Alt+S)"],
    ["Deselect (Esc / Ctrl+D)", "Esc / Ctrl+Shift+D", "Deselect (Esc / Ctrl+Shift+D)"],
    ["Pencil", "B", "Pencil (B)"],
    ["全选 (Ctrl+A)", "Ctrl+A", "全选 (Ctrl+A)"],
  ])("%s with %s", (text, chord, expected) => {
    expect(withShortcutLabel(text, chord)).toBe(expected);
  });
});
