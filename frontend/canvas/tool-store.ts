/**
 * The tool state: how the user is about to act on the document (tool and its
 * options, the colour pair, brush, selection options, zoom and pan, display
 * toggles). The engine owns the document; this store owns everything else the
 * canvas needs to turn a gesture into an operation. Nothing here is persisted:
 * every page load starts from the defaults.
 *
 * Setters ignore values outside their accepted set silently, so a stray
 * keyboard step or a malformed slider value never leaves the store in a state
 * the canvas would have to refuse later.
 */
import { create } from "zustand";
import { pixelToHex, type Pixel } from "../model/document";
import { MAX_BRUSH_SIZE, type BrushTip } from "../model/algorithms/brush";
import type { CanvasScope } from "../model/algorithms/canvas-changes";
import { isDitherMode, type DitherMode } from "../model/algorithms/dither";
import type { FillMode } from "../model/algorithms/floodfill";
import type { SelectionMode } from "../model/algorithms/selection";
import { MAX_ZOOM, MIN_ZOOM, zoomAtPoint } from "./viewport";
import { isIntegerIn } from "../model/values";

export { samePixel } from "../model/algorithms/floodfill";

export const TOOLS = ["pencil", "eraser", "fill", "eyedropper", "line", "rectangle", "ellipse", "select", "move"] as const;
export type Tool = (typeof TOOLS)[number];

export type SampleSource = "merged" | "layer";
export type SelectionTool = "rectangle" | "wand" | "lasso";
export type ColorSlot = "primary" | "secondary";
export type PencilMode = "paint" | "lighten" | "darken";
export type ToneStrength = 10 | 25 | 50;

export interface ToolState {
  sampleSource: SampleSource;
  tiled: boolean;
  tileGuides: boolean;
  exactReplace: boolean;
  moveWhole: boolean;
  canvasScope: CanvasScope;
  moveWrap: boolean;
  selectionTool: SelectionTool;
  selectionMode: SelectionMode;
  wandContiguous: boolean;
  wandTolerance: number;
  tool: Tool;
  color: string;
  zoom: number;
  grid: boolean;
  onion: boolean;
  filledShape: boolean;
  panX: number;
  panY: number;
  fitRequest: number;
  /** The document epoch whose view `presetView` set; the viewport does not fit that document when it arrives. */
  presetEpoch: number;
  brushOpacity: number;
  secondaryColor: string;
  colorAlpha: number;
  secondaryAlpha: number;
  activeColorSlot: ColorSlot;
  pixelPerfect: boolean;
  pencilMode: PencilMode;
  toneStrength: ToneStrength;
  brushSize: number;
  brushTip: BrushTip;
  mirrorX: boolean;
  mirrorY: boolean;
  fillMode: FillMode;
  dither: DitherMode;
}

export interface ToolActions {
  setSampleSource(source: string): void;
  toggleTiled(): void;
  toggleTileGuides(): void;
  togglePixelPerfect(): void;
  toggleMirrorX(): void;
  toggleMirrorY(): void;
  toggleGrid(): void;
  toggleOnion(): void;
  toggleFilledShape(): void;
  setExactReplace(on: boolean): void;
  setMoveWhole(on: boolean): void;
  setMoveWrap(on: boolean): void;
  setCanvasScope(scope: CanvasScope): void;
  setSelectionOptions(options: Partial<Pick<ToolState, "selectionTool" | "selectionMode" | "wandContiguous" | "wandTolerance">>): void;
  setActiveColorSlot(slot: ColorSlot): void;
  setColor(color: string): void;
  setSecondaryColor(color: string): void;
  setActiveColor(color: string): void;
  setActiveColorAlpha(alpha: number): void;
  setSampledColor(pixel: Pixel, slot: ColorSlot): void;
  resetColors(): void;
  swapColors(): void;
  setBrushOpacity(opacity: number): void;
  setPencilMode(mode: string): void;
  setToneStrength(strength: number): void;
  setBrushSize(size: number): void;
  setBrushTip(tip: string): void;
  setFillMode(mode: string): void;
  setDither(dither: string): void;
  setTool(tool: Tool): void;
  setZoom(zoom: number): void;
  setView(view: Partial<Pick<ToolState, "zoom" | "panX" | "panY">>): void;
  /** Shows the document of `epoch` centred at `zoom` instead of fitting it (a new canvas has its own zoom rule). */
  presetView(epoch: number, zoom: number): void;
  requestFit(): void;
}

export type ToolStore = ToolState & ToolActions;

export const DEFAULT_TOOL_STATE: Readonly<ToolState> = Object.freeze({
  sampleSource: "merged",
  tiled: false,
  tileGuides: true,
  exactReplace: false,
  moveWhole: false,
  canvasScope: Object.freeze({ frames: "current", layers: "current" }) as CanvasScope,
  moveWrap: false,
  selectionTool: "rectangle",
  selectionMode: "replace",
  wandContiguous: true,
  wandTolerance: 0,
  tool: "pencil",
  color: "#a9e675",
  zoom: 12,
  grid: true,
  onion: false,
  filledShape: false,
  panX: 0,
  panY: 0,
  fitRequest: 0,
  presetEpoch: -1,
  brushOpacity: 100,
  secondaryColor: "#17191e",
  colorAlpha: 255,
  secondaryAlpha: 0,
  activeColorSlot: "primary",
  pixelPerfect: false,
  pencilMode: "paint",
  toneStrength: 10,
  brushSize: 1,
  brushTip: "square",
  mirrorX: false,
  mirrorY: false,
  fillMode: "contiguous",
  dither: "off",
});

const SCOPE_FRAMES: readonly string[] = ["current", "selected", "all"];
const SCOPE_LAYERS: readonly string[] = ["current", "editable"];
const PENCIL_MODES: readonly string[] = ["paint", "lighten", "darken"];
const TONE_STRENGTHS: readonly number[] = [10, 25, 50];

/** Whether a tool with this pencil mode can paint the two-colour pattern (the eraser and toning pencils cannot). */
export function allowsTwoColor(tool: Tool, pencilMode: PencilMode): boolean {
  return tool !== "eraser" && !(tool === "pencil" && pencilMode !== "paint");
}

export function isTool(value: unknown): value is Tool {
  return typeof value === "string" && (TOOLS as readonly string[]).includes(value);
}

/** A fresh store with the defaults; the page uses the one `useToolStore`, tests make their own. */
export function createToolStore() {
  return create<ToolStore>()((set, get) => ({
    ...DEFAULT_TOOL_STATE,
    canvasScope: { ...DEFAULT_TOOL_STATE.canvasScope },

    setSampleSource: (source) => {
      if (source === "merged" || source === "layer") set({ sampleSource: source });
    },
    toggleTiled: () => set((s) => ({ tiled: !s.tiled })),
    toggleTileGuides: () => set((s) => ({ tileGuides: !s.tileGuides })),
    togglePixelPerfect: () => set((s) => ({ pixelPerfect: !s.pixelPerfect })),
    toggleMirrorX: () => set((s) => ({ mirrorX: !s.mirrorX })),
    toggleMirrorY: () => set((s) => ({ mirrorY: !s.mirrorY })),
    toggleGrid: () => set((s) => ({ grid: !s.grid })),
    toggleOnion: () => set((s) => ({ onion: !s.onion })),
    toggleFilledShape: () => set((s) => ({ filledShape: !s.filledShape })),
    setExactReplace: (on) => set({ exactReplace: on === true }),
    setMoveWhole: (on) => set({ moveWhole: on === true }),
    setMoveWrap: (on) => set({ moveWrap: on === true }),
    setCanvasScope: (scope) => {
      if (scope && SCOPE_FRAMES.includes(scope.frames) && SCOPE_LAYERS.includes(scope.layers)) {
        set({ canvasScope: { frames: scope.frames, layers: scope.layers } });
      }
    },
    setSelectionOptions: (options) => set({ ...options }),
    setActiveColorSlot: (slot) => set({ activeColorSlot: slot }),
    setColor: (color) => set({ color, colorAlpha: 255 }),
    setSecondaryColor: (color) => set({ secondaryColor: color, secondaryAlpha: 255 }),
    setActiveColor: (color) =>
      set(get().activeColorSlot === "primary" ? { color, colorAlpha: 255 } : { secondaryColor: color, secondaryAlpha: 255 }),
    setActiveColorAlpha: (alpha) => {
      if (!isIntegerIn(alpha, 0, 255)) return;
      set(get().activeColorSlot === "primary" ? { colorAlpha: alpha } : { secondaryAlpha: alpha });
    },
    setSampledColor: (pixel, slot) => {
      const hex = pixelToHex(pixel >>> 0);
      const alpha = pixel & 0xff;
      set(
        slot === "primary"
          ? { activeColorSlot: slot, color: hex, colorAlpha: alpha }
          : { activeColorSlot: slot, secondaryColor: hex, secondaryAlpha: alpha },
      );
    },
    resetColors: () =>
      set({ color: "#000000", colorAlpha: 255, secondaryColor: "#000000", secondaryAlpha: 0, activeColorSlot: "primary" }),
    swapColors: () =>
      set((s) => ({ color: s.secondaryColor, secondaryColor: s.color, colorAlpha: s.secondaryAlpha, secondaryAlpha: s.colorAlpha })),
    setBrushOpacity: (opacity) => {
      if (isIntegerIn(opacity, 0, 100)) set({ brushOpacity: opacity });
    },
    setPencilMode: (mode) => {
      if (!PENCIL_MODES.includes(mode)) return;
      const pencilMode = mode as PencilMode;
      set((s) => (pencilMode !== "paint" && s.dither === "twoColor" ? { pencilMode, dither: "off" } : { pencilMode }));
    },
    setToneStrength: (strength) => {
      if (TONE_STRENGTHS.includes(strength)) set({ toneStrength: strength as ToneStrength });
    },
    setBrushSize: (size) => {
      if (isIntegerIn(size, 1, MAX_BRUSH_SIZE)) set({ brushSize: size });
    },
    setBrushTip: (tip) => {
      if (tip === "square" || tip === "circle") set({ brushTip: tip });
    },
    setFillMode: (mode) => {
      if (mode === "contiguous" || mode === "global") set({ fillMode: mode });
    },
    setDither: (dither) => {
      if (isDitherMode(dither)) set({ dither });
    },
    setTool: (tool) => {
      if (!isTool(tool)) return;
      set((s) => (s.dither === "twoColor" && !allowsTwoColor(tool, s.pencilMode) ? { tool, dither: "off" } : { tool }));
    },
    setZoom: (zoom) => {
      if (typeof zoom !== "number" || Number.isNaN(zoom)) return;
      const s = get();
      set(zoomAtPoint({ zoom: s.zoom, panX: s.panX, panY: s.panY }, zoom, 0, 0));
    },
    setView: (view) => set({ ...view }),
    presetView: (epoch, zoom) => {
      if (!Number.isInteger(epoch) || typeof zoom !== "number" || !(zoom > 0)) return;
      set({ presetEpoch: epoch, zoom: Math.min(MAX_ZOOM, Math.max(MIN_ZOOM, zoom)), panX: 0, panY: 0 });
    },
    requestFit: () => set((s) => ({ fitRequest: s.fitRequest + 1 })),
  }));
}

export const useToolStore = createToolStore();
