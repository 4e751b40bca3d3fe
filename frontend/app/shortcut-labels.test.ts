import { beforeAll, describe, expect, it } from "vitest";
import { i18n, setupI18n, type MessageKey } from "../i18n";
import { BOUND_CHORDS, hintWithChords, shortcutLabel, withShortcutLabel } from "./shortcut-labels";

beforeAll(() => {
  setupI18n("en");
});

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

describe("labels of commands", () => {
  it.each([
    ["Fit canvas (F)", "fitCanvas", {}, "Fit canvas"],
    ["Select all (Ctrl+A)", "selectAll", {}, "Select all"],
    ["Copy selection/layer", "copy", {}, "Copy selection/layer"],
    ["Fit canvas (F)", "fitCanvas", { fitCanvas: "Shift+F" }, "Fit canvas (Shift+F)"],
    ["Undo", "undo", { fitCanvas: "Shift+F" }, "Undo"],
  ])("%s of %s with %j", (text, command, bindings, expected) => {
    expect(shortcutLabel(text, bindings, command)).toBe(expected);
  });
});

describe("hints with chords", () => {
  const hint = (language: "en" | "zh-CN", key: MessageKey, chords: Record<string, string | undefined>) =>
    hintWithChords((values) => i18n.t(key, { ...values, lng: language }), chords);

  it.each([
    ["en", "hint", "Space/Middle drag to pan · Wheel zoom"],
    ["zh-CN", "hint", "空格/中键拖动画布 · 滚轮缩放"],
    ["en", "navigationHint", "Space or middle-drag to pan · Wheel to zoom"],
    ["zh-CN", "navigationHint", "空格或中键拖动 · 滚轮缩放"],
    ["en", "brushSizeSliderHint", "Brush size"],
    ["zh-CN", "brushSizeSliderHint", "笔刷大小"],
  ] as const)("%s %s names no chord while nothing is bound", (language, key, expected) => {
    const chords = { fit: BOUND_CHORDS.fitCanvas, play: BOUND_CHORDS.play, save: BOUND_CHORDS.save, smaller: BOUND_CHORDS.brushSmaller, larger: BOUND_CHORDS.brushLarger };
    expect(hint(language, key, chords)).toBe(expected);
  });

  it("shows every part once the chords are bound, and only the bound ones before", () => {
    expect(hint("en", "hint", { fit: "F", play: "P", save: "Ctrl+S" })).toBe("Space/Middle drag to pan · Wheel zoom · F Fit · P Play · Ctrl+S Save");
    expect(hint("en", "brushSizeSliderHint", { smaller: "[", larger: undefined })).toBe("Brush size · [ smaller");
  });
});
