/**
 * Appearance settings (`kadro.appearance.v1`): theme, accent, canvas backdrop
 * and pixel grid. They reach the page as data attributes and four custom
 * properties on the root element, which the one stylesheet of both pages
 * reads; nothing else in the program depends on them.
 */
import { hasExactMembers, parseSettingsRecord, type SettingsConcern } from "../settings/settings-record";
import { isHexColor, isIntegerIn } from "../model/values";

export const THEMES = ["dark", "light", "system"] as const;
export const ACCENTS = ["green", "blue", "violet", "amber"] as const;
export const CANVAS_BACKGROUNDS = ["checker", "solid"] as const;
export const CHECKER_TONES = ["dark", "light"] as const;
export const CHECKER_SIZES = [4, 8, 16] as const;
export const GRID_STYLES = ["lines", "dots"] as const;

export type Theme = (typeof THEMES)[number];
export type Accent = (typeof ACCENTS)[number];

export interface AppearanceSettings {
  theme: Theme;
  accent: Accent;
  canvasBackground: (typeof CANVAS_BACKGROUNDS)[number];
  canvasColor: string;
  checkerTone: (typeof CHECKER_TONES)[number];
  checkerSize: (typeof CHECKER_SIZES)[number];
  gridColor: string;
  gridOpacity: number;
  gridStyle: (typeof GRID_STYLES)[number];
}

export const DEFAULT_APPEARANCE: Readonly<AppearanceSettings> = Object.freeze({
  theme: "dark",
  accent: "green",
  canvasBackground: "checker",
  canvasColor: "#30343e",
  checkerTone: "dark",
  checkerSize: 8,
  gridColor: "#17191e",
  gridOpacity: 15,
  gridStyle: "lines",
});

const MEMBERS = Object.keys(DEFAULT_APPEARANCE) as (keyof AppearanceSettings)[];

const oneOf = (values: readonly unknown[], value: unknown) => values.includes(value);

export function isValidAppearance(value: unknown): value is AppearanceSettings {
  if (typeof value !== "object" || value === null) return false;
  const s = value as Record<string, unknown>;
  return (
    oneOf(THEMES, s.theme) &&
    oneOf(ACCENTS, s.accent) &&
    oneOf(CANVAS_BACKGROUNDS, s.canvasBackground) &&
    isHexColor(s.canvasColor) &&
    oneOf(CHECKER_TONES, s.checkerTone) &&
    oneOf(CHECKER_SIZES, s.checkerSize) &&
    isHexColor(s.gridColor) &&
    isIntegerIn(s.gridOpacity, 0, 100) &&
    oneOf(GRID_STYLES, s.gridStyle)
  );
}

export const APPEARANCE_CONCERN: SettingsConcern<AppearanceSettings> = {
  storageKey: "kadro.appearance.v1",
  payloadKey: "settings",
  maxLength: 2048,
  errorText: "appearanceInvalid",
  defaults: () => ({ ...DEFAULT_APPEARANCE }),
  readPayload(payload) {
    if (!hasExactMembers(payload, MEMBERS) || !isValidAppearance(payload)) throw new Error("appearanceInvalid");
    return {
      theme: payload.theme,
      accent: payload.accent,
      canvasBackground: payload.canvasBackground,
      canvasColor: payload.canvasColor.toLowerCase(),
      checkerTone: payload.checkerTone,
      checkerSize: payload.checkerSize,
      gridColor: payload.gridColor.toLowerCase(),
      gridOpacity: payload.gridOpacity,
      gridStyle: payload.gridStyle,
    };
  },
  warnings: {
    loadFailed: "appearanceLoadFailed",
    saveFailed: "appearanceSaveFailed",
    storageConflict: "appearanceStorageConflict",
  },
  refusalStyle: "warn",
};

export function parseAppearance(text: string | null | undefined): AppearanceSettings {
  return parseSettingsRecord(APPEARANCE_CONCERN, text);
}

/** Checker colours per tone: the fill behind, then the alternate squares. */
const CHECKER_COLORS = {
  dark: { fill: "#30343e", checker: "#272b34" },
  light: { fill: "#e4e6eb", checker: "#c6cbd3" },
} as const;

export type AppearanceCssVariables = Record<"--canvas-fill" | "--canvas-checker" | "--canvas-checker-size" | "--grid-color", string>;

export function appearanceCssVariables(settings: AppearanceSettings): AppearanceCssVariables {
  if (!isValidAppearance(settings)) throw new Error("appearanceInvalid");
  const solid = settings.canvasBackground === "solid";
  const tone = CHECKER_COLORS[settings.checkerTone];
  const alpha = Math.round((settings.gridOpacity / 100) * 255)
    .toString(16)
    .padStart(2, "0");
  return {
    "--canvas-fill": solid ? settings.canvasColor : tone.fill,
    "--canvas-checker": solid ? settings.canvasColor : tone.checker,
    "--canvas-checker-size": `${settings.checkerSize * 2}px`,
    "--grid-color": `${settings.gridColor}${alpha}`,
  };
}

export const DARK_SCHEME_QUERY = "(prefers-color-scheme: dark)";

export function resolveTheme(theme: Theme, prefersDark: boolean): "dark" | "light" {
  if (theme === "system") return prefersDark ? "dark" : "light";
  return theme;
}

/**
 * Puts the settings on the root element; for the "system" theme it follows the
 * system preference live. Answers a function that stops following.
 */
export function applyAppearance(
  settings: AppearanceSettings,
  root: HTMLElement = document.documentElement,
  matchMedia: ((query: string) => MediaQueryList) | undefined = globalThis.matchMedia?.bind(globalThis),
): () => void {
  const variables = appearanceCssVariables(settings);
  for (const [name, value] of Object.entries(variables)) root.style.setProperty(name, value);
  root.dataset.accent = settings.accent;
  root.dataset.gridStyle = settings.gridStyle;
  const query = settings.theme === "system" ? matchMedia?.(DARK_SCHEME_QUERY) : undefined;
  const setTheme = () => {
    root.dataset.theme = resolveTheme(settings.theme, query?.matches ?? true);
  };
  setTheme();
  if (!query) return () => {};
  query.addEventListener("change", setTheme);
  return () => query.removeEventListener("change", setTheme);
}
