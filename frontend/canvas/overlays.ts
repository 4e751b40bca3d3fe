/**
 * What the canvas lays over or under the artwork, as pure functions: reading
 * the colour under a point, the onion-skin model and its composite, the tool
 * cursors, and the geometry of the selection outline and the hover badge.
 * The onion skin exists only on the editable canvas; it never reaches the
 * document, an export or colour sampling.
 */
import { blendPixel } from "../model/blend";
import type { EditorEngine } from "../model/engine";
import { MAX_FRAMES } from "../model/document";
import type { SampleSource, Tool } from "./tool-store";
import { isIntegerIn } from "../model/values";

// ---------------------------------------------------------------------------
// Sampling
// ---------------------------------------------------------------------------

/** The pixel at (x, y) of the current cel ("layer") or the current frame's composite; 0 off the canvas. */
export function sampleColor(engine: EditorEngine, x: number, y: number, source: SampleSource): number {
  const { width, height } = engine.document;
  if (!Number.isInteger(x) || !Number.isInteger(y) || x < 0 || y < 0 || x >= width || y >= height) return 0;
  const pixels = source === "layer" ? engine.pixels : engine.composite();
  return pixels[y * width + x] >>> 0;
}

// ---------------------------------------------------------------------------
// Onion skin
// ---------------------------------------------------------------------------

export type OnionStyle = "tinted" | "original";
export type OnionKind = "previous" | "next";

export interface OnionSettings {
  previous: number;
  next: number;
  opacity: number;
  style: OnionStyle;
}

export const DEFAULT_ONION: Readonly<OnionSettings> = Object.freeze({ previous: 1, next: 0, opacity: 25, style: "tinted" });

/** Earlier frames are tinted cyan, later ones pink (colour bits only; the alpha comes from the pixel). */
export const ONION_TINT_PREVIOUS = 0x70d9d500;
export const ONION_TINT_NEXT = 0xed8faa00;

export const ONION_STORAGE_KEY = "kadro.onion.v1";
const MAX_ONION_SIDE = 3;
const MAX_ONION_LAYERS = 6;
const MAX_ONION_PIXELS = 1024 * 1024;

export interface OnionFrame {
  index: number;
  kind: OnionKind;
  opacity: number;
}

export interface OnionLayer extends OnionFrame {
  pixels: Uint32Array;
}

export function isValidOnionSettings(value: unknown): value is OnionSettings {
  if (typeof value !== "object" || value === null) return false;
  const s = value as Record<string, unknown>;
  return (
    isIntegerIn(s.previous, 0, MAX_ONION_SIDE) &&
    isIntegerIn(s.next, 0, MAX_ONION_SIDE) &&
    (s.previous as number) + (s.next as number) >= 1 &&
    isIntegerIn(s.opacity, 1, 80) &&
    (s.style === "tinted" || s.style === "original")
  );
}

function onionInvalid(): never {
  throw new Error("onionInvalid");
}

/**
 * The neighbour frames to show around frame `index` of `count`: farthest
 * earlier first, then the nearer ones, then the later frames likewise. Opacity
 * falls off with distance; frames beyond either end are skipped, never wrapped.
 */
export function onionFrames(index: number, count: number, settings: OnionSettings): OnionFrame[] {
  if (!isValidOnionSettings(settings) || !isIntegerIn(count, 1, MAX_FRAMES) || !isIntegerIn(index, 0, count - 1)) onionInvalid();
  const frames: OnionFrame[] = [];
  const side = (kind: OnionKind, n: number, sign: number) => {
    for (let d = n; d >= 1; d--) {
      const at = index + sign * d;
      if (at >= 0 && at < count) frames.push({ index: at, kind, opacity: settings.opacity / 100 / d });
    }
  };
  side("previous", settings.previous, -1);
  side("next", settings.next, 1);
  return frames;
}

function checkOnionInput(length: number, layers: readonly OnionLayer[], style: string): void {
  if (length < 1 || length > MAX_ONION_PIXELS || layers.length > MAX_ONION_LAYERS) onionInvalid();
  if (style !== "tinted" && style !== "original") onionInvalid();
  for (const layer of layers) {
    if (
      !layer || !(layer.pixels instanceof Uint32Array) || layer.pixels.length !== length ||
      (layer.kind !== "previous" && layer.kind !== "next") ||
      typeof layer.opacity !== "number" || !Number.isFinite(layer.opacity) || layer.opacity <= 0 || layer.opacity > 0.8
    ) {
      onionInvalid();
    }
  }
}

/**
 * The neighbour frames alone, blended in order over transparency: what lies
 * under the current frame. Kept apart from `compositeOnion` so the canvas can
 * keep it while a stroke changes only the current frame.
 */
export function onionUnderlay(length: number, layers: readonly OnionLayer[], style: OnionStyle): Uint32Array {
  checkOnionInput(length, layers, style);
  const result = new Uint32Array(length);
  for (const layer of layers) {
    const tint = layer.kind === "previous" ? ONION_TINT_PREVIOUS : ONION_TINT_NEXT;
    const pixels = layer.pixels;
    for (let i = 0; i < length; i++) {
      const pixel = pixels[i];
      const alpha = pixel & 0xff;
      if (alpha === 0) continue;
      const color = style === "tinted" ? (tint | alpha) >>> 0 : pixel;
      result[i] = blendPixel(result[i], color, layer.opacity);
    }
  }
  return result;
}

/** Writes into `out[i]` for i in from..to-1 the base pixel drawn over the underlay at full opacity. */
export function drawOverUnderlay(out: Uint32Array, underlay: Uint32Array, base: Uint32Array, from: number, to: number): void {
  for (let i = from; i < to; i++) {
    const pixel = base[i];
    const alpha = pixel & 0xff;
    if (alpha === 255) out[i] = pixel;
    else if (alpha === 0) out[i] = underlay[i];
    else out[i] = blendPixel(underlay[i], pixel, 1);
  }
}

/** The current frame over its onion layers; `base` itself when there are none. */
export function compositeOnion(base: Uint32Array, layers: readonly OnionLayer[], style: OnionStyle): Uint32Array {
  checkOnionInput(base.length, layers, style);
  if (layers.length === 0) return base;
  const underlay = onionUnderlay(base.length, layers, style);
  const out = new Uint32Array(base.length);
  drawOverUnderlay(out, underlay, base, 0, base.length);
  return out;
}

// ---------------------------------------------------------------------------
// Cursors
// ---------------------------------------------------------------------------

export function isShapeTool(tool: string): tool is "line" | "rectangle" | "ellipse" {
  return tool === "line" || tool === "rectangle" || tool === "ellipse";
}

/** Glyphs on a 24-unit grid (pencil, eraser, bucket and pipette after the Lucide icon set, ISC licence). */
const GLYPHS = {
  pencil:
    '<path d="M21.174 6.812a1 1 0 0 0-3.986-3.987L3.842 16.174a2 2 0 0 0-.5.83l-1.321 4.352a.5.5 0 0 0 .623.622l4.353-1.32a2 2 0 0 0 .83-.497z"/><path d="m15 5 4 4"/>',
  eraser:
    '<path d="M21 21H8a2 2 0 0 1-1.42-.587l-3.994-3.999a2 2 0 0 1 0-2.828l10-10a2 2 0 0 1 2.829 0l5.999 6a2 2 0 0 1 0 2.828L12.834 21"/><path d="m5.082 11.09 8.828 8.828"/>',
  // Mirrored left to right: the bucket pours to the left.
  fill:
    '<g transform="matrix(-1 0 0 1 24 0)"><path d="M11 7 6 2"/><path d="M18.992 12H2.041"/><path d="M21.145 18.38A3.34 3.34 0 0 1 20 16.5a3.3 3.3 0 0 1-1.145 1.88c-.575.46-.855 1.02-.855 1.595A2 2 0 0 0 20 22a2 2 0 0 0 2-2.025c0-.58-.285-1.13-.855-1.595"/><path d="m8.5 4.5 2.148-2.148a1.205 1.205 0 0 1 1.704 0l7.296 7.296a1.205 1.205 0 0 1 0 1.704l-7.592 7.592a3.615 3.615 0 0 1-5.112 0l-3.888-3.888a3.615 3.615 0 0 1 0-5.112L5.67 7.33"/></g>',
  eyedropper:
    '<path d="m12 9-8.414 8.414A2 2 0 0 0 3 18.828v1.344a2 2 0 0 1-.586 1.414A2 2 0 0 1 3.828 21h1.344a2 2 0 0 0 1.414-.586L15 12"/><path d="m18 9 .4.4a1 1 0 1 1-3 3l-3.8-3.8a1 1 0 1 1 3-3l.4.4 3.4-3.4a1 1 0 1 1 3 3z"/><path d="m2 22 .414-.414"/>',
  line: '<path d="M22 2 2 22"/>',
  rectangle: '<rect x="3" y="3" width="18" height="18" rx="2"/>',
  ellipse: '<circle cx="12" cy="12" r="10"/>',
} as const;

const HOT_SPOTS: Record<keyof typeof GLYPHS, [number, number]> = {
  pencil: [3, 17],
  eraser: [7, 17],
  fill: [7, 10],
  eyedropper: [3, 17],
  line: [10, 10],
  rectangle: [10, 10],
  ellipse: [10, 10],
};

/** A 22x22 cursor image: the glyph drawn as a white halo, then in slate, so it reads on any artwork. */
function cursorImage(glyph: string): string {
  const pass = (stroke: string, width: number) =>
    `<g transform="translate(3 3)" fill="none" stroke="${stroke}" stroke-width="${width}" stroke-linecap="round" stroke-linejoin="round">${glyph}</g>`;
  const svg = `<svg xmlns="http://www.w3.org/2000/svg" width="22" height="22" viewBox="0 0 32 32">${pass("#ffffff", 3.4)}${pass("#405064", 1.4)}</svg>`;
  return `url("data:image/svg+xml,${encodeURIComponent(svg)}")`;
}

/** CSS cursor values per tool. */
export const TOOL_CURSORS: Readonly<Record<Tool, string>> = Object.freeze({
  ...(Object.fromEntries(
    (Object.keys(GLYPHS) as Array<keyof typeof GLYPHS>).map((tool) => {
      const [x, y] = HOT_SPOTS[tool];
      return [tool, `${cursorImage(GLYPHS[tool])} ${x} ${y}, crosshair`];
    }),
  ) as Record<keyof typeof GLYPHS, string>),
  select: "crosshair",
  move: "move",
});

// ---------------------------------------------------------------------------
// Selection outline and hover badge geometry
// ---------------------------------------------------------------------------

/** Device pixels per selection pixel for a masked outline: sharp at any zoom, never much above 2048 across. */
export function outlineResolution(width: number, height: number): number {
  return Math.min(8, Math.max(1, Math.floor(2048 / Math.max(width, height))));
}

export const HOVER_BADGE_SIZE = 15;
const BADGE_GAP_X = 14;
const BADGE_GAP_ABOVE = 18;
const BADGE_GAP_BELOW = 12;
const BADGE_INSET = 4;

export interface Box {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

/**
 * Where the colour badge goes for a pointer at (x, y): right of and above
 * the pointer, flipping left near the right edge and below near the top, and
 * always inside the viewport (shrunk by 4) and the window.
 */
export function badgePosition(x: number, y: number, viewport: Box, windowWidth: number, windowHeight: number): { left: number; top: number } {
  const area = {
    left: Math.max(viewport.left + BADGE_INSET, BADGE_INSET),
    top: Math.max(viewport.top + BADGE_INSET, BADGE_INSET),
    right: Math.min(viewport.right - BADGE_INSET, windowWidth - BADGE_INSET),
    bottom: Math.min(viewport.bottom - BADGE_INSET, windowHeight - BADGE_INSET),
  };
  const size = HOVER_BADGE_SIZE;
  let left = x + BADGE_GAP_X;
  if (left + size > area.right) left = x - size - BADGE_GAP_X;
  left = Math.max(area.left, Math.min(left, area.right - size));
  let top = y - size - BADGE_GAP_ABOVE;
  if (top < area.top) top = y + BADGE_GAP_BELOW;
  top = Math.max(area.top, Math.min(top, area.bottom - size));
  return { left, top };
}

/** The pixel as eight lower-case hex digits, red first. */
export function rgbaHex(pixel: number): string {
  return (pixel >>> 0).toString(16).padStart(8, "0");
}
