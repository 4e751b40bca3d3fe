/**
 * The palette library: named lists of opaque colours kept on the device, in
 * local storage, never in project files. One palette is active; the panel
 * shows it, the colour shortcuts step through it and pixelisation maps onto it.
 *
 * The stored text is read strictly: a library that breaks any rule is refused
 * whole (never repaired), so what one window writes every other window reads
 * back exactly.
 */
import type { StorageLike } from "../settings/settings-record";
import { isPlainObject } from "../settings/settings-record";

export const PALETTE_STORAGE_KEY = "kadro-palettes-v1";
export const MAX_PALETTES = 16;
export const MAX_PALETTE_COLORS = 256;
export const MAX_PALETTE_NAME_LENGTH = 40;
export const MAX_PALETTE_ID_LENGTH = 128;
/** Characters (128 × 1024) of the stored JSON text. */
export const MAX_PALETTE_LIBRARY_TEXT = 131_072;
export const DEFAULT_PALETTE_ID = "default";

export interface Palette {
  id: string;
  name: string;
  /** "#rrggbb", lower case, no two equal, in the user's order. */
  colors: string[];
}

export interface PaletteLibrary {
  version: 1;
  activeId: string;
  palettes: Palette[];
}

export const DEFAULT_PALETTE_COLORS: readonly string[] = Object.freeze([
  "#17191e",
  "#383b46",
  "#747b8b",
  "#b9bfca",
  "#ffffff",
  "#f5e9ce",
  "#a9e675",
  "#65bb79",
  "#4b8b69",
  "#37625c",
  "#70d9d5",
  "#5f9ee9",
  "#6474c9",
  "#9c83e0",
  "#db9ad8",
  "#ed8faa",
  "#e97868",
  "#f2ae6b",
  "#f7d479",
  "#ad8063",
]);

const PALETTE_COLOR = /^#[0-9a-fA-F]{6}$/;

/** True for "#" and six hexadecimal digits of either case. */
export function isPaletteColor(text: unknown): text is string {
  return typeof text === "string" && PALETTE_COLOR.test(text);
}

export function normalizePaletteColor(text: unknown): string {
  if (!isPaletteColor(text)) throw new Error("Invalid palette color");
  return text.toLowerCase();
}

export function createDefaultPaletteLibrary(): PaletteLibrary {
  return {
    version: 1,
    activeId: DEFAULT_PALETTE_ID,
    palettes: [{ id: DEFAULT_PALETTE_ID, name: "", colors: [...DEFAULT_PALETTE_COLORS] }],
  };
}

function readPalette(value: unknown, seenIds: Set<string>): Palette {
  if (!isPlainObject(value)) throw new Error("Invalid palette");
  const { id, name, colors } = value;
  if (typeof id !== "string" || id.length === 0 || id.length > MAX_PALETTE_ID_LENGTH || seenIds.has(id)) {
    throw new Error("Invalid palette");
  }
  if (typeof name !== "string" || name.length > MAX_PALETTE_NAME_LENGTH) throw new Error("Invalid palette");
  if (!Array.isArray(colors) || colors.length < 1 || colors.length > MAX_PALETTE_COLORS) throw new Error("Invalid palette");
  const lowered = colors.map(normalizePaletteColor);
  if (new Set(lowered).size !== lowered.length) throw new Error("Duplicate palette color");
  seenIds.add(id);
  return { id, name, colors: lowered };
}

/** Reads a stored library text strictly; the first broken rule ends the read. */
export function parsePaletteLibrary(text: string): PaletteLibrary {
  if (text.length > MAX_PALETTE_LIBRARY_TEXT) throw new Error("Palette library too large");
  const value: unknown = JSON.parse(text);
  if (!isPlainObject(value) || value.version !== 1) throw new Error("Invalid palette library");
  const { palettes } = value;
  if (!Array.isArray(palettes) || palettes.length < 1 || palettes.length > MAX_PALETTES) {
    throw new Error("Invalid palette library");
  }
  const seenIds = new Set<string>();
  const read = palettes.map((palette) => readPalette(palette, seenIds));
  const { activeId } = value;
  if (typeof activeId !== "string" || !seenIds.has(activeId)) throw new Error("Unknown active palette");
  return { version: 1, activeId, palettes: read };
}

/** The library as it would be stored: checked, lower-cased, without unknown members. */
export function normalizePaletteLibrary(library: PaletteLibrary): PaletteLibrary {
  return parsePaletteLibrary(JSON.stringify(library));
}

/** Stores the normalised library under the palette key and answers it; failures pass to the caller. */
export function writePaletteLibrary(storage: StorageLike, library: PaletteLibrary): PaletteLibrary {
  const normalized = normalizePaletteLibrary(library);
  storage.setItem(PALETTE_STORAGE_KEY, JSON.stringify(normalized));
  return normalized;
}

/** The palette named by `activeId`; a checked library always has one. */
export function activePalette(library: PaletteLibrary): Palette {
  return library.palettes.find((palette) => palette.id === library.activeId) ?? library.palettes[0];
}

export function paletteDisplayName(palette: Pick<Palette, "id" | "name">, translate: (key: "defaultPalette" | "untitledPalette") => string): string {
  if (palette.name !== "") return palette.name;
  return translate(palette.id === DEFAULT_PALETTE_ID ? "defaultPalette" : "untitledPalette");
}
