/**
 * The document every part of the editor works on: pixels, layers, frames,
 * cels and animation tags, with the limits the whole system shares.
 *
 * A pixel is one unsigned 32-bit value 0xRRGGBBAA (alpha in the low byte;
 * alpha 0 is empty whatever the colour bits hold). A cel is a contiguous
 * `Uint32Array` of width x height pixels, row by row, so that copies,
 * composites and transfers to workers move whole blocks.
 */
import { isIntegerIn } from "./values";

/** One pixel, 0xRRGGBBAA. */
export type Pixel = number;

/** width x height pixels, row-major; the pixel (x, y) is at y * width + x. */
export type Cel = Uint32Array;

export type BlendMode = "normal" | "multiply" | "screen" | "add";

export type TagDirection = "forward" | "reverse" | "pingpong";

export const TAG_DIRECTIONS: readonly TagDirection[] = ["forward", "reverse", "pingpong"];

export interface Layer {
  id: string;
  name: string;
  visible: boolean;
  locked: boolean;
  /** 0..1, kept unrounded. */
  opacity: number;
  /** Absent means "normal"; once set it stays set, also as "normal". */
  blendMode?: BlendMode;
}

export interface Frame {
  id: string;
  durationMs: number;
  /** One cel per layer, in the order of `Project.layers`. */
  cels: Cel[];
}

export interface AnimationTag {
  id: string;
  name: string;
  /** Ids of frames of the document; their stored order carries no meaning. */
  frameIds: string[];
  /** Absent means "forward". */
  direction?: TagDirection;
}

export interface Project {
  format: "kadro";
  /** Always 5 in memory, whatever version a file had. */
  version: 5;
  name: string;
  width: number;
  height: number;
  /** Index 0 is the bottom layer. */
  layers: Layer[];
  /** In play order. */
  frames: Frame[];
  /** Absent and empty both mean no tags. */
  tags?: AnimationTag[];
}

export const PROJECT_FORMAT = "kadro";
export const PROJECT_VERSION = 5;

/** Largest width and height of a document. */
export const MAX_CANVAS_SIZE = 1024;
/** Most layers of a document. */
export const MAX_LAYERS = 32;
/** Most frames of a document; also the most frame ids of a tag and the longest sequence. */
export const MAX_FRAMES = 128;
/** Largest width x height x layers x frames: bounds one document's pixels to 16 MiB. */
export const MAX_DOCUMENT_PIXELS = 4 * 1024 * 1024;
/** Largest project text, in UTF-8 bytes. */
export const MAX_PROJECT_BYTES = 64 * 1024 * 1024;
/** Most animation tags of a document. */
export const MAX_TAGS = 32;
/** Longest document or layer name, in UTF-16 code units. */
export const MAX_NAME_LENGTH = 256;
/** Longest tag name, in UTF-16 code units. */
export const MAX_TAG_NAME_LENGTH = 40;
/** Longest layer, frame or tag id, in UTF-16 code units. */
export const MAX_ID_LENGTH = 128;
export const MIN_FRAME_DURATION_MS = 10;
export const MAX_FRAME_DURATION_MS = 10000;
export const DEFAULT_FRAME_DURATION_MS = 100;
export const DEFAULT_CANVAS_SIZE = 32;
export const DEFAULT_PROJECT_NAME = "Untitled";

/** width x height x layers x frames of a document. */
export function documentCells(doc: Pick<Project, "width" | "height" | "layers" | "frames">): number {
  return doc.width * doc.height * doc.layers.length * doc.frames.length;
}

/** A width or height a document may have: an integer from 1 to 1024. */
export function isCanvasSide(value: unknown): value is number {
  return isIntegerIn(value, 1, MAX_CANVAS_SIZE);
}

function formatUuid(bytes: Uint8Array): string {
  bytes[6] = (bytes[6] & 0x0f) | 0x40;
  bytes[8] = (bytes[8] & 0x3f) | 0x80;
  let hex = "";
  for (const byte of bytes) hex += byte.toString(16).padStart(2, "0");
  return `${hex.slice(0, 8)}-${hex.slice(8, 12)}-${hex.slice(12, 16)}-${hex.slice(16, 20)}-${hex.slice(20)}`;
}

/** A new random version-4 UUID text (36 characters). */
export function newId(): string {
  // randomUUID exists only in secure contexts; the browser fallback may be served without one.
  if (typeof crypto.randomUUID === "function") return crypto.randomUUID();
  return formatUuid(crypto.getRandomValues(new Uint8Array(16)));
}

/** A new all-empty cel. */
export function createCel(width: number, height: number): Cel {
  return new Uint32Array(width * height);
}

/** A new layer record: visible, unlocked, opaque, without a blend mode. */
export function createLayer(name = ""): Layer {
  return { id: newId(), name, visible: true, locked: false, opacity: 1 };
}

/** A new 100 ms frame with one empty cel per layer. */
export function createFrame(width: number, height: number, layerCount: number): Frame {
  const cels: Cel[] = [];
  for (let i = 0; i < layerCount; i++) cels.push(createCel(width, height));
  return { id: newId(), durationMs: DEFAULT_FRAME_DURATION_MS, cels };
}

/** A new document with one layer and one empty frame. Only the dimensions are checked. */
export function createProject(
  width: number = DEFAULT_CANVAS_SIZE,
  height: number = DEFAULT_CANVAS_SIZE,
  name: string = DEFAULT_PROJECT_NAME,
): Project {
  if (!isCanvasSide(width) || !isCanvasSide(height)) throw new Error("Invalid document dimensions");
  return {
    format: PROJECT_FORMAT,
    version: PROJECT_VERSION,
    name,
    width,
    height,
    layers: [createLayer()],
    frames: [createFrame(width, height, 1)],
  };
}

/** An independent deep copy: every record, every cel's pixels, every tag's frame list. */
export function cloneProject(doc: Project): Project {
  const copy: Project = {
    ...doc,
    layers: doc.layers.map((layer) => ({ ...layer })),
    frames: doc.frames.map((frame) => ({ ...frame, cels: frame.cels.map((cel) => cel.slice()) })),
  };
  if (doc.tags) copy.tags = doc.tags.map((tag) => ({ ...tag, frameIds: tag.frameIds.slice() }));
  return copy;
}

/** "#rrggbb" to an opaque pixel. The input is not checked. */
export function hexToPixel(hex: string): Pixel {
  return ((parseInt(hex.slice(1, 7), 16) << 8) | 0xff) >>> 0;
}

/** The colour of a pixel as "#rrggbb", alpha dropped. */
export function pixelToHex(pixel: Pixel): string {
  return "#" + (pixel >>> 8).toString(16).padStart(6, "0");
}

export function pixelRed(pixel: Pixel): number {
  return pixel >>> 24;
}

export function pixelGreen(pixel: Pixel): number {
  return (pixel >>> 16) & 0xff;
}

export function pixelBlue(pixel: Pixel): number {
  return (pixel >>> 8) & 0xff;
}

export function pixelAlpha(pixel: Pixel): number {
  return pixel & 0xff;
}

/** Packs four channel values 0..255 into 0xRRGGBBAA. */
export function packPixel(red: number, green: number, blue: number, alpha: number): Pixel {
  return ((red << 24) | (green << 16) | (blue << 8) | alpha) >>> 0;
}

/** Bytes R, G, B, A per pixel, in pixel order: the layout of image surfaces and the command channel. */
export function pixelsToRgba(pixels: ArrayLike<Pixel>): Uint8ClampedArray {
  const count = pixels.length;
  const bytes = new Uint8ClampedArray(count * 4);
  for (let i = 0, o = 0; i < count; i++, o += 4) {
    const pixel = pixels[i];
    bytes[o] = pixel >>> 24;
    bytes[o + 1] = (pixel >>> 16) & 0xff;
    bytes[o + 2] = (pixel >>> 8) & 0xff;
    bytes[o + 3] = pixel & 0xff;
  }
  return bytes;
}

function findTag(doc: Project, tagId: string): AnimationTag | undefined {
  if (tagId === "" || !doc.tags) return undefined;
  return doc.tags.find((tag) => tag.id === tagId);
}

/** Ascending indices of the tag's frames; every frame when the tag does not exist. */
export function tagFrameIndices(doc: Project, tagId = ""): number[] {
  const tag = findTag(doc, tagId);
  const indices: number[] = [];
  if (!tag) {
    for (let i = 0; i < doc.frames.length; i++) indices.push(i);
    return indices;
  }
  const members = new Set(tag.frameIds);
  doc.frames.forEach((frame, index) => {
    if (members.has(frame.id)) indices.push(index);
  });
  return indices;
}

/** Strictly ascending frame indices put into play order for a direction. */
export function orderSequence(indices: readonly number[], direction: string = "forward"): number[] {
  if (!(TAG_DIRECTIONS as readonly string[]).includes(direction) || indices.length > MAX_FRAMES) {
    throw new Error("Invalid animation sequence");
  }
  let previous = -1;
  for (const index of indices) {
    if (!Number.isInteger(index) || index < 0 || index >= MAX_FRAMES || index <= previous) {
      throw new Error("Invalid animation sequence");
    }
    previous = index;
  }
  if (direction === "reverse") return indices.slice().reverse();
  if (direction === "pingpong" && indices.length > 2) {
    return [...indices, ...indices.slice(1, -1).reverse()];
  }
  return indices.slice();
}

/** The tag's frames in play order; every frame forward for an unknown tag. */
export function tagSequence(doc: Project, tagId = ""): number[] {
  return orderSequence(tagFrameIndices(doc, tagId), findTag(doc, tagId)?.direction ?? "forward");
}
