// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { loadSettings, type StorageLike } from "../settings/settings-record";
import {
  APPEARANCE_CONCERN,
  DEFAULT_APPEARANCE,
  appearanceCssVariables,
  applyAppearance,
  parseAppearance,
  type AppearanceSettings,
} from "./appearance";

const settings = (changes: Partial<AppearanceSettings> = {}): AppearanceSettings => ({ ...DEFAULT_APPEARANCE, ...changes });
const record = (payload: unknown) => JSON.stringify({ version: 1, settings: payload });

describe("appearance record", () => {
  it("reads colours back in lower case", () => {
    expect(parseAppearance(record(settings({ canvasColor: "#AABBCC", gridColor: "#0F0F0F" })))).toEqual(
      settings({ canvasColor: "#aabbcc", gridColor: "#0f0f0f" }),
    );
  });

  it.each([
    ["a five-digit colour", record(settings({ canvasColor: "#12345" }))],
    ["a tenth member", record({ ...settings(), extra: true })],
    ["an unknown theme", record(settings({ theme: "sepia" as never }))],
    ["a checker size of 12", record(settings({ checkerSize: 12 as never }))],
    ["a grid opacity of 101", record(settings({ gridOpacity: 101 }))],
  ])("refuses %s with the load warning", (_, text) => {
    const storage: StorageLike = { getItem: () => text, setItem: () => undefined };
    const state = loadSettings(APPEARANCE_CONCERN, storage);
    expect(state.warning).toBe("appearanceLoadFailed");
    expect(state.value).toEqual(DEFAULT_APPEARANCE);
  });
});

describe("appearance custom properties", () => {
  it.each([
    [0, "#17191e00"],
    [15, "#17191e26"],
    [50, "#17191e80"],
    [100, "#17191eff"],
  ])("grid opacity %i%% gives %s", (gridOpacity, color) => {
    expect(appearanceCssVariables(settings({ gridOpacity }))["--grid-color"]).toBe(color);
  });

  it.each([
    ["dark checker", settings(), { "--canvas-fill": "#30343e", "--canvas-checker": "#272b34", "--canvas-checker-size": "16px" }],
    ["light checker", settings({ checkerTone: "light", checkerSize: 4 }), { "--canvas-fill": "#e4e6eb", "--canvas-checker": "#c6cbd3", "--canvas-checker-size": "8px" }],
    ["solid", settings({ canvasBackground: "solid", canvasColor: "#112233" }), { "--canvas-fill": "#112233", "--canvas-checker": "#112233" }],
  ])("%s backdrop", (_, value, expected) => {
    expect(appearanceCssVariables(value)).toMatchObject(expected);
  });

  it("throws for invalid settings", () => {
    expect(() => appearanceCssVariables(settings({ gridOpacity: -1 }))).toThrow("appearanceInvalid");
  });
});

describe("applying appearance", () => {
  function fakeMedia(initial: boolean) {
    const listeners = new Set<() => void>();
    const query = {
      matches: initial,
      addEventListener: (_: string, listener: () => void) => listeners.add(listener),
      removeEventListener: (_: string, listener: () => void) => listeners.delete(listener),
    };
    const change = (matches: boolean) => {
      query.matches = matches;
      listeners.forEach((listener) => listener());
    };
    return { matchMedia: () => query as unknown as MediaQueryList, change, listeners };
  }

  it("sets attributes and properties on the root element", () => {
    const root = document.createElement("html");
    applyAppearance(settings({ theme: "light", accent: "amber", gridStyle: "dots" }), root);
    expect(root.dataset).toMatchObject({ theme: "light", accent: "amber", gridStyle: "dots" });
    expect(root.style.getPropertyValue("--grid-color")).toBe("#17191e26");
  });

  it("follows the system preference live while the theme is system", () => {
    const root = document.createElement("html");
    const media = fakeMedia(true);
    const stop = applyAppearance(settings({ theme: "system" }), root, media.matchMedia);
    expect(root.dataset.theme).toBe("dark");
    media.change(false);
    expect(root.dataset.theme).toBe("light");
    stop();
    expect(media.listeners.size).toBe(0);
  });
});
