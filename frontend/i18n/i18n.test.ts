// @vitest-environment jsdom
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { en } from "./messages-en";
import { zhCN } from "./messages-zh-CN";
import {
  LANGUAGE_STORAGE_KEY,
  currentLanguage,
  i18n,
  languageFromStored,
  readStoredLanguage,
  setLanguage,
  setupI18n,
  toggleLanguage,
} from "./index";

const placeholders = (text: string) => [...text.matchAll(/\{\{(\w+)\}\}/g)].map((m) => m[1]).sort();

describe("message tables", () => {
  it("hold the same keys in the same order", () => {
    // 757 and the exports' atlasImportWarning.
    expect(Object.keys(zhCN)).toHaveLength(758);
    expect(Object.keys(en)).toEqual(Object.keys(zhCN));
  });

  it("never leave a text empty and use the same placeholders in both languages", () => {
    for (const key of Object.keys(zhCN) as (keyof typeof zhCN)[]) {
      expect(en[key].length, key).toBeGreaterThan(0);
      expect(zhCN[key].length, key).toBeGreaterThan(0);
      expect(placeholders(en[key]), key).toEqual(placeholders(zhCN[key]));
    }
  });

  it.each([
    ["ready", "Ready", "准备就绪"],
    ["saveAs", "Save as (Ctrl+Shift+S)", "另存为 (Ctrl+Shift+S)"],
    ["externalFileChanged", "The original file was changed or removed outside vintra. Use Save as to choose another file and preserve those changes.", "原文件已被外部修改或移除。请使用“另存为”选择新的文件，避免覆盖其他修改。"],
    ["hint", "Space/Middle drag to pan · Wheel zoom · {{fit}} Fit · {{play}} Play · {{save}} Save", "空格/中键拖动画布 · 滚轮缩放 · {{fit}} 适应 · {{play}} 播放 · {{save}} 保存"],
  ] as const)("quote %s exactly", (key, english, chinese) => {
    expect(en[key]).toBe(english);
    expect(zhCN[key]).toBe(chinese);
  });
});

describe("language choice", () => {
  it.each([
    ["en", "en"],
    ["EN", "zh-CN"],
    ["en-US", "zh-CN"],
    ["zh-CN", "zh-CN"],
    ["", "zh-CN"],
    [null, "zh-CN"],
  ] as const)("stored %j selects %s", (stored, expected) => {
    expect(languageFromStored(stored)).toBe(expected);
  });

  it("falls back to Chinese when storage throws", () => {
    const spy = vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new DOMException("denied", "SecurityError");
    });
    expect(readStoredLanguage()).toBe("zh-CN");
    spy.mockRestore();
  });
});

describe("translation instance", () => {
  beforeAll(() => {
    localStorage.setItem(LANGUAGE_STORAGE_KEY, "en");
    setupI18n();
  });
  afterEach(async () => {
    vi.restoreAllMocks();
    await setLanguage("en");
  });

  it("starts in the stored language and marks the document", () => {
    expect(currentLanguage()).toBe("en");
    expect(document.documentElement.lang).toBe("en");
  });

  it("fills placeholders in both languages", async () => {
    expect(i18n.t("recoveryFound", { n: 3 })).toBe("3 recovery copies found");
    await setLanguage("zh-CN");
    expect(i18n.t("recoveryFound", { n: 3 })).toBe("找到 3 个恢复副本");
  });

  it("inserts markup characters as they are", () => {
    expect(i18n.t("shortcutAssign", { command: "<b>&</b>" })).toBe("Set shortcut: <b>&</b>");
  });

  it("shows an unknown key as the key itself", () => {
    expect(i18n.t("noSuchKey")).toBe("noSuchKey");
  });

  it("writes a switch to storage and to the document's language", async () => {
    await toggleLanguage();
    expect(currentLanguage()).toBe("zh-CN");
    expect(localStorage.getItem(LANGUAGE_STORAGE_KEY)).toBe("zh-CN");
    expect(document.documentElement.lang).toBe("zh-CN");
    await toggleLanguage();
    expect(localStorage.getItem(LANGUAGE_STORAGE_KEY)).toBe("en");
  });

  it("still switches when storage refuses writes", async () => {
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new DOMException("full", "QuotaExceededError");
    });
    await setLanguage("zh-CN");
    expect(currentLanguage()).toBe("zh-CN");
    expect(document.documentElement.lang).toBe("zh-CN");
  });
});
