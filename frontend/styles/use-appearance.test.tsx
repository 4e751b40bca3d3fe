// @vitest-environment jsdom
import { act, renderHook } from "@testing-library/react";
import { beforeEach, describe, expect, it } from "vitest";
import { DEFAULT_APPEARANCE, type AppearanceSettings } from "./appearance";
import { useAppearance } from "./use-appearance";

const root = document.documentElement;
const stored = (settings: AppearanceSettings) => JSON.stringify({ version: 1, settings });

beforeEach(() => {
  localStorage.clear();
});

describe("useAppearance", () => {
  it("applies the stored settings, an override while it is given, and the stored ones again after it", () => {
    localStorage.setItem("kadro.appearance.v1", stored({ ...DEFAULT_APPEARANCE, accent: "violet" }));
    const hook = renderHook(({ override }) => useAppearance(override), {
      initialProps: { override: null as AppearanceSettings | null },
    });
    expect(root.dataset.accent).toBe("violet");
    hook.rerender({ override: { ...DEFAULT_APPEARANCE, theme: "light", accent: "amber" } });
    expect(root.dataset).toMatchObject({ theme: "light", accent: "amber" });
    expect(hook.result.current.settings.accent).toBe("violet");
    hook.rerender({ override: null });
    expect(root.dataset).toMatchObject({ theme: "dark", accent: "violet" });
  });

  it("follows a save made in another window", () => {
    const hook = renderHook(() => useAppearance());
    localStorage.setItem("kadro.appearance.v1", stored({ ...DEFAULT_APPEARANCE, gridStyle: "dots" }));
    act(() => void window.dispatchEvent(new StorageEvent("storage", { key: "kadro.appearance.v1" })));
    expect(hook.result.current.settings.gridStyle).toBe("dots");
    expect(root.dataset.gridStyle).toBe("dots");
  });
});
