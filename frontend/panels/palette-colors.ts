/**
 * Colour ramps and palette orders: gradients between two colours in RGB or
 * HSV (the hue taking the shorter way round the circle), and sorting by hue,
 * luminance or saturation. Channels stay unrounded until the final text, so a
 * ramp's steps do not drift.
 */
import { MAX_PALETTE_COLORS, normalizePaletteColor } from "./palette-library";

export type RgbTriple = [red: number, green: number, blue: number];
export interface Hsv {
  hue: number;
  saturation: number;
  value: number;
}
export type GradientSpace = "rgb" | "hsv";
export type PaletteSortKey = "hue" | "luminance" | "saturation";
export const PALETTE_SORT_KEYS: readonly PaletteSortKey[] = ["hue", "luminance", "saturation"];
export const MIN_GRADIENT_STEPS = 2;

export function hexToRgbTriple(hex: string): RgbTriple {
  const value = Number.parseInt(normalizePaletteColor(hex).slice(1), 16);
  return [value >> 16, (value >> 8) & 0xff, value & 0xff];
}

/** Hue in degrees, 0 for greys; red wins a shared maximum, then green. */
export function rgbToHsv(r: number, g: number, b: number): Hsv {
  const max = Math.max(r, g, b);
  const d = max - Math.min(r, g, b);
  let hue = 0;
  if (d !== 0) {
    if (max === r) hue = 60 * ((((g - b) / d + 6) % 6));
    else if (max === g) hue = 60 * ((b - r) / d + 2);
    else hue = 60 * ((r - g) / d + 4);
  }
  return { hue, saturation: max === 0 ? 0 : d / max, value: max / 255 };
}

export function hsvToRgb(h: number, s: number, v: number): RgbTriple {
  const sector = (((h % 360) + 360) % 360) / 60;
  const c = v * s;
  const x = c * (1 - Math.abs((sector % 2) - 1));
  const m = v - c;
  let rgb: RgbTriple;
  if (sector < 1) rgb = [c, x, 0];
  else if (sector < 2) rgb = [x, c, 0];
  else if (sector < 3) rgb = [0, c, x];
  else if (sector < 4) rgb = [0, x, c];
  else if (sector < 5) rgb = [x, 0, c];
  else rgb = [c, 0, x];
  return [(rgb[0] + m) * 255, (rgb[1] + m) * 255, (rgb[2] + m) * 255];
}

function channelHex(channel: number): string {
  const clamped = Math.min(255, Math.max(0, channel));
  return Math.floor(clamped + 0.5)
    .toString(16)
    .padStart(2, "0");
}

export function rgbTripleToHex([r, g, b]: RgbTriple): string {
  return `#${channelHex(r)}${channelHex(g)}${channelHex(b)}`;
}

export function gradientColors(from: string, to: string, steps: number, space: GradientSpace = "rgb"): string[] {
  if (!Number.isInteger(steps) || steps < MIN_GRADIENT_STEPS || steps > MAX_PALETTE_COLORS || (space !== "rgb" && space !== "hsv")) {
    throw new Error("Invalid gradient");
  }
  const start = hexToRgbTriple(from);
  const end = hexToRgbTriple(to);
  const startHsv = rgbToHsv(...start);
  const endHsv = rgbToHsv(...end);
  // A grey has no hue of its own; borrowing the other end's keeps the ramp from swinging round the circle.
  if (startHsv.saturation === 0) startHsv.hue = endHsv.hue;
  if (endHsv.saturation === 0) endHsv.hue = startHsv.hue;
  const dh = ((endHsv.hue - startHsv.hue + 540) % 360) - 180;

  const colors: string[] = [];
  for (let i = 0; i < steps; i++) {
    if (i === 0) colors.push(from.toLowerCase());
    else if (i === steps - 1) colors.push(to.toLowerCase());
    else {
      const t = i / (steps - 1);
      const triple: RgbTriple =
        space === "rgb"
          ? [start[0] + (end[0] - start[0]) * t, start[1] + (end[1] - start[1]) * t, start[2] + (end[2] - start[2]) * t]
          : hsvToRgb(
              startHsv.hue + dh * t,
              startHsv.saturation + (endHsv.saturation - startHsv.saturation) * t,
              startHsv.value + (endHsv.value - startHsv.value) * t,
            );
      colors.push(rgbTripleToHex(triple));
    }
  }
  return colors;
}

/** The palette's colours followed by the new ones, each colour once, in first-seen order. */
export function appendPaletteColors(existing: readonly string[], added: readonly string[]): string[] {
  if (existing.length === 0 || added.length === 0) throw new Error("Gradient palette capacity exceeded");
  const result = [...new Set([...existing, ...added].map(normalizePaletteColor))];
  if (result.length > MAX_PALETTE_COLORS) throw new Error("Gradient palette capacity exceeded");
  return result;
}

function linearChannel(c: number): number {
  return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
}

function sortValue(hex: string, key: PaletteSortKey): number {
  const [r, g, b] = hexToRgbTriple(hex).map((channel) => channel / 255);
  const max = Math.max(r, g, b);
  const d = max - Math.min(r, g, b);
  switch (key) {
    case "saturation":
      return max === 0 ? 0 : d / max;
    case "luminance":
      return 0.2126 * linearChannel(r) + 0.7152 * linearChannel(g) + 0.0722 * linearChannel(b);
    case "hue": {
      // Greys have no hue; 360 sits past every real hue, so they gather at one end.
      if (d === 0) return 360;
      const hue = rgbToHsv(r, g, b).hue;
      return ((hue % 360) + 360) % 360;
    }
  }
}

/** The colours in a new order; equal values keep their previous order in both directions. */
export function sortPalette(colors: readonly string[], key: PaletteSortKey, descending: boolean = false): string[] {
  if (!PALETTE_SORT_KEYS.includes(key) || typeof descending !== "boolean" || colors.length === 0 || colors.length > MAX_PALETTE_COLORS) {
    throw new Error("Invalid palette sort");
  }
  const lowered = colors.map(normalizePaletteColor);
  if (new Set(lowered).size !== lowered.length) throw new Error("Duplicate palette colors");
  const keyed = lowered.map((color) => ({ color, value: sortValue(color, key) }));
  keyed.sort(descending ? (a, b) => b.value - a.value : (a, b) => a.value - b.value);
  return keyed.map((entry) => entry.color);
}
