/**
 * The rules of the resize dialog, apart from its rendering: the fields and
 * what editing each does to the others, the request they stand for, and what
 * the dialog warns about. "canvas" keeps the pixels and places the old image
 * by an anchor or a crop rectangle; "scale" stretches the artwork.
 */
import type { Project } from "../model/document";
import { anchorOffset, isValidResize, type Anchor, type ResizeRequest } from "../model/algorithms/resize";
import type { Rect } from "../model/algorithms/bounds";

export type ResizeMode = "canvas" | "scale";

/** The nine anchors, row by row from the top left; 4 is the centre. */
export const RESIZE_ANCHORS = ["↖", "↑", "↗", "←", "·", "→", "↙", "↓", "↘"] as const;
export const SCALE_PRESETS = [0.5, 2, 3] as const;

export interface ResizeForm {
  mode: ResizeMode;
  /** Empty while the field holds no number. */
  width: number | "";
  height: number | "";
  anchor: number;
  /** Where the old canvas is cut, in its own pixels; replaces the anchor while set. */
  crop: Rect | null;
  keepRatio: boolean;
  /** Applying raised an error. */
  failed: boolean;
}

export function initialResizeForm(document: Project): ResizeForm {
  return { mode: "canvas", width: document.width, height: document.height, anchor: 4, crop: null, keepRatio: true, failed: false };
}

/** A number field's text as the form keeps it. */
export function fieldValue(text: string): number | "" {
  if (text.trim() === "") return "";
  const value = Number(text);
  return Number.isFinite(value) ? value : "";
}

function proportional(value: number, from: number, to: number): number {
  return Math.max(1, Math.round((value * to) / from));
}

export function editWidth(form: ResizeForm, document: Project, width: number | ""): ResizeForm {
  const next = { ...form, width, crop: null, failed: false };
  if (form.mode === "scale" && form.keepRatio && width !== "") next.height = proportional(width, document.width, document.height);
  return next;
}

export function editHeight(form: ResizeForm, document: Project, height: number | ""): ResizeForm {
  const next = { ...form, height, crop: null, failed: false };
  if (form.mode === "scale" && form.keepRatio && height !== "") next.width = proportional(height, document.height, document.width);
  return next;
}

export function changeMode(form: ResizeForm, document: Project, mode: ResizeMode): ResizeForm {
  return { ...form, mode, width: document.width, height: document.height, crop: null, failed: false };
}

export function changeKeepRatio(form: ResizeForm, document: Project, keepRatio: boolean): ResizeForm {
  const next = { ...form, keepRatio };
  if (keepRatio && form.width !== "") next.height = proportional(form.width, document.width, document.height);
  return next;
}

export function applyPreset(form: ResizeForm, document: Project, factor: number): ResizeForm {
  return { ...form, width: Math.max(1, Math.round(document.width * factor)), height: Math.max(1, Math.round(document.height * factor)) };
}

export function chooseAnchor(form: ResizeForm, anchor: number): ResizeForm {
  return { ...form, anchor, crop: null };
}

/** The canvas becomes the box (a selection's bounds or the content's), its corner the new origin. */
export function cropTo(form: ResizeForm, box: Rect): ResizeForm {
  return { ...form, width: box.width, height: box.height, crop: { ...box }, failed: false };
}

export function resizeOffsets(form: ResizeForm, document: Project): { x: number; y: number } {
  if (form.crop) return { x: -form.crop.x + 0, y: -form.crop.y + 0 };
  const width = form.width === "" ? NaN : form.width;
  const height = form.height === "" ? NaN : form.height;
  return {
    x: anchorOffset(document.width, width, (form.anchor % 3) as Anchor),
    y: anchorOffset(document.height, height, Math.floor(form.anchor / 3) as Anchor),
  };
}

export function resizeRequest(form: ResizeForm, document: Project): ResizeRequest {
  const width = form.width === "" ? NaN : form.width;
  const height = form.height === "" ? NaN : form.height;
  if (form.mode === "scale") return { mode: "scale", width, height };
  const { x, y } = resizeOffsets(form, document);
  return { mode: "canvas", width, height, offsetX: x, offsetY: y };
}

/** What the dialog shows and allows for the form as it stands. */
export interface ResizeVerdict {
  request: ResizeRequest;
  valid: boolean;
  /** Applying would change nothing. */
  unchanged: boolean;
  /** Canvas mode cuts off some of the old canvas. */
  trims: boolean;
  /** width x height x layers x frames, when valid. */
  cells: number | null;
}

export function judgeResize(form: ResizeForm, document: Project): ResizeVerdict {
  const request = resizeRequest(form, document);
  const valid = isValidResize(document, request);
  const sameSize = request.width === document.width && request.height === document.height;
  const unchanged = sameSize && (request.mode === "scale" || (request.offsetX === 0 && request.offsetY === 0));
  const trims =
    valid &&
    request.mode === "canvas" &&
    (request.offsetX < 0 || request.offsetY < 0 || request.offsetX + document.width > request.width || request.offsetY + document.height > request.height);
  const cells = valid ? request.width * request.height * document.layers.length * document.frames.length : null;
  return { request, valid, unchanged, trims, cells };
}
