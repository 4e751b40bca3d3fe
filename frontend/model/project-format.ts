/**
 * The project text: its writer (always version 5) and its reader (versions 1
 * to 5, giving a version-5 document).
 *
 * The writer emits compact JSON with the keys in a fixed order and builds the
 * text from pieces: each cel is written in runs of `CEL_RUN_LENGTH` values, so
 * a document at the cell limit (about 46 MB of text) never holds one huge
 * intermediate string before the final join.
 *
 * The reader checks step by step and raises the first failing step's fixed
 * message. It drops keys the format does not define. Every text it keeps is
 * made well-formed (lone surrogates become U+FFFD): the native reader refuses
 * lone surrogates, and a document holding one could never be saved.
 */

import { isBlendMode } from "./blend";
import {
  MAX_DOCUMENT_PIXELS,
  MAX_FRAMES,
  MAX_FRAME_DURATION_MS,
  MAX_ID_LENGTH,
  MAX_LAYERS,
  MAX_NAME_LENGTH,
  MAX_PROJECT_BYTES,
  MAX_TAGS,
  MAX_TAG_NAME_LENGTH,
  MIN_FRAME_DURATION_MS,
  TAG_DIRECTIONS,
  createProject,
  documentCells,
  type AnimationTag,
  type Cel,
  type Frame,
  type Layer,
  type Project,
} from "./document";
import { toWellFormedText, trimTagName } from "./text";

/** From this many cells (width x height x layers x frames) a document is written in the codec worker. */
export const CODEC_WORKER_THRESHOLD = 256 * 1024;
/** From this many UTF-16 code units of text, or bytes, a project is read in the codec worker. */
export const PARSE_WORKER_THRESHOLD = 2 * CODEC_WORKER_THRESHOLD;

/** Cel values per piece of the written text; bounds the largest intermediate string. */
const CEL_RUN_LENGTH = 16384;

/** True when the document is large enough to be written in the codec worker. */
export function needsCodecWorker(doc: Project): boolean {
  return documentCells(doc) >= CODEC_WORKER_THRESHOLD;
}

// ---------------------------------------------------------------- writer

const LAYER_KEYS: ReadonlySet<string> = new Set(["id", "name", "visible", "locked", "opacity", "blendMode"]);
const TAG_KEYS: ReadonlySet<string> = new Set(["id", "name", "frameIds", "direction"]);

function jsonText(text: string): string {
  return JSON.stringify(toWellFormedText(text));
}

function jsonValue(value: unknown): string {
  if (typeof value === "string") return jsonText(value);
  if (Array.isArray(value)) return "[" + value.map(jsonValue).join(",") + "]";
  return JSON.stringify(value);
}

/**
 * One record as a JSON object in its own key order, limited to the keys the
 * format defines (a stray field would make the native reader refuse the save)
 * and leaving out keys that hold no value.
 */
function jsonRecord(record: object, keys: ReadonlySet<string>): string {
  const parts: string[] = [];
  for (const [key, value] of Object.entries(record)) {
    if (keys.has(key) && value !== undefined) parts.push(JSON.stringify(key) + ":" + jsonValue(value));
  }
  return "{" + parts.join(",") + "}";
}

function pushCel(pieces: string[], cel: Cel): void {
  pieces.push("[");
  for (let start = 0; start < cel.length; start += CEL_RUN_LENGTH) {
    if (start > 0) pieces.push(",");
    pieces.push(cel.subarray(start, start + CEL_RUN_LENGTH).join(","));
  }
  pieces.push("]");
}

/** The project text of a document, version 5, compact JSON. Trusts the document's invariants. */
export function serializeProject(doc: Project): string {
  const pieces: string[] = [];
  let head =
    `{"format":"kadro","version":5,"name":${jsonText(doc.name)},"width":${doc.width},"height":${doc.height}` +
    `,"layers":[${doc.layers.map((layer) => jsonRecord(layer, LAYER_KEYS)).join(",")}]`;
  if (doc.tags) head += `,"tags":[${doc.tags.map((tag) => jsonRecord(tag, TAG_KEYS)).join(",")}]`;
  pieces.push(head, ',"frames":[');
  doc.frames.forEach((frame, index) => {
    if (index > 0) pieces.push(",");
    pieces.push(`{"id":${jsonText(frame.id)},"durationMs":${frame.durationMs},"cels":[`);
    frame.cels.forEach((cel, celIndex) => {
      if (celIndex > 0) pieces.push(",");
      pushCel(pieces, cel);
    });
    pieces.push("]}");
  });
  pieces.push("]}");
  return pieces.join("");
}

// ---------------------------------------------------------------- reader

type JsonObject = Record<string, unknown>;

function fail(message: string): never {
  throw new Error(message);
}

function isObject(value: unknown): value is JsonObject {
  return typeof value === "object" && value !== null;
}

function has(record: JsonObject, key: string): boolean {
  return Object.prototype.hasOwnProperty.call(record, key);
}

/** True for a string of 1..128 UTF-16 code units. */
export function isValidId(value: unknown): value is string {
  return typeof value === "string" && value.length >= 1 && value.length <= MAX_ID_LENGTH;
}

/** True for a string of at most 256 UTF-16 code units. */
export function isValidName(value: unknown): value is string {
  return typeof value === "string" && value.length <= MAX_NAME_LENGTH;
}

/** Exactly `count` whole numbers 0..4294967295 as a new pixel array, else "Invalid pixel data". */
export function readPixelArray(value: unknown, count: number): Cel {
  if (!Array.isArray(value) || value.length !== count) fail("Invalid pixel data");
  const pixels = new Uint32Array(count);
  for (let i = 0; i < count; i++) {
    const entry = value[i];
    // Only a whole number in 0..2^32-1 survives the unsigned conversion unchanged.
    if (entry >>> 0 !== entry) fail("Invalid pixel data");
    pixels[i] = entry;
  }
  return pixels;
}

/** UTF-8 length of a text; a lone surrogate counts as the three bytes of U+FFFD. */
export function utf8Length(text: string): number {
  let bytes = 0;
  for (let i = 0; i < text.length; i++) {
    const unit = text.charCodeAt(i);
    if (unit < 0x80) bytes += 1;
    else if (unit < 0x800) bytes += 2;
    else if (unit >= 0xd800 && unit <= 0xdbff && (text.charCodeAt(i + 1) & 0xfc00) === 0xdc00) {
      bytes += 4;
      i++;
    } else bytes += 3;
  }
  return bytes;
}

function exceedsProjectBytes(text: string): boolean {
  if (text.length > MAX_PROJECT_BYTES) return true;
  // Every code unit takes at most three bytes.
  if (text.length * 3 <= MAX_PROJECT_BYTES) return false;
  return utf8Length(text) > MAX_PROJECT_BYTES;
}

function readLayer(value: unknown, version: number, seenIds: Set<string>): Layer {
  if (!isObject(value)) fail("Invalid layer");
  const { id, name, visible, locked, opacity } = value;
  if (!isValidId(id) || !isValidName(name)) fail("Invalid layer");
  const layerId = toWellFormedText(id);
  if (seenIds.has(layerId)) fail("Invalid layer");
  if (typeof visible !== "boolean" || typeof locked !== "boolean") fail("Invalid layer");
  if (typeof opacity !== "number" || !Number.isFinite(opacity) || opacity < 0 || opacity > 1) fail("Invalid layer");
  const layer: Layer = { id: layerId, name: toWellFormedText(name), visible, locked, opacity };
  if (has(value, "blendMode")) {
    if (version < 5 || !isBlendMode(value.blendMode)) fail("Invalid layer");
    layer.blendMode = value.blendMode;
  }
  seenIds.add(layerId);
  return layer;
}

function readFrame(value: unknown, layerCount: number, cellsPerCel: number, seenIds: Set<string>): Frame {
  if (!isObject(value)) fail("Invalid frame");
  const { id, durationMs, cels } = value;
  if (!isValidId(id)) fail("Invalid frame");
  const frameId = toWellFormedText(id);
  if (seenIds.has(frameId)) fail("Invalid frame");
  if (
    typeof durationMs !== "number" ||
    !Number.isInteger(durationMs) ||
    durationMs < MIN_FRAME_DURATION_MS ||
    durationMs > MAX_FRAME_DURATION_MS
  ) {
    fail("Invalid frame");
  }
  if (!Array.isArray(cels) || cels.length !== layerCount) fail("Invalid frame");
  seenIds.add(frameId);
  return { id: frameId, durationMs, cels: cels.map((cel) => readPixelArray(cel, cellsPerCel)) };
}

function readTag(value: unknown, version: number, frameIds: Set<string>, seenIds: Set<string>, seenNames: Set<string>): AnimationTag {
  if (!isObject(value)) fail("Invalid animation tag");
  const { id, name, frameIds: members } = value;
  if (!isValidId(id)) fail("Invalid animation tag");
  const tagId = toWellFormedText(id);
  if (seenIds.has(tagId)) fail("Invalid animation tag");
  if (typeof name !== "string") fail("Invalid animation tag");
  const tagName = toWellFormedText(name);
  if (tagName === "" || trimTagName(tagName) !== tagName || tagName.length > MAX_TAG_NAME_LENGTH || seenNames.has(tagName)) {
    fail("Invalid animation tag");
  }
  if (!Array.isArray(members) || members.length < 1 || members.length > MAX_FRAMES) fail("Invalid animation tag");
  const memberIds: string[] = [];
  const seenMembers = new Set<string>();
  for (const member of members) {
    if (typeof member !== "string") fail("Invalid animation tag");
    const memberId = toWellFormedText(member);
    if (seenMembers.has(memberId) || !frameIds.has(memberId)) fail("Invalid animation tag");
    seenMembers.add(memberId);
    memberIds.push(memberId);
  }
  const tag: AnimationTag = { id: tagId, name: tagName, frameIds: memberIds };
  if (has(value, "direction")) {
    const direction = value.direction;
    if (version < 4 || !(TAG_DIRECTIONS as readonly unknown[]).includes(direction)) fail("Invalid animation tag");
    tag.direction = direction as AnimationTag["direction"];
  }
  seenIds.add(tagId);
  seenNames.add(tagName);
  return tag;
}

function readTags(value: unknown, version: number, frames: Frame[]): AnimationTag[] {
  if (!Array.isArray(value) || value.length > MAX_TAGS) fail("Invalid animation tags");
  const frameIds = new Set(frames.map((frame) => frame.id));
  const seenIds = new Set<string>();
  const seenNames = new Set<string>();
  return value.map((tag) => readTag(tag, version, frameIds, seenIds, seenNames));
}

/**
 * Project bytes as text: strict UTF-8 (an invalid sequence raises the
 * decoder's error), a leading byte-order mark dropped.
 */
export function decodeProjectBytes(bytes: Uint8Array): string {
  return new TextDecoder("utf-8", { fatal: true }).decode(bytes);
}

/** Reads a project text of versions 1 to 5 into a new version-5 document, or raises the first failing step's message. */
export function parseProject(text: string): Project {
  if (exceedsProjectBytes(text)) fail("Project too large");
  const value: unknown = JSON.parse(text);
  if (!isObject(value)) fail("Unsupported project format");
  const { format, version, name, width, height } = value;
  if (format !== "kadro" || typeof version !== "number" || ![1, 2, 3, 4, 5].includes(version) || !isValidName(name)) {
    fail("Unsupported project format");
  }
  if (typeof width !== "number" || typeof height !== "number") fail("Missing dimensions");
  const doc = createProject(width, height, toWellFormedText(name));
  const cellsPerCel = width * height;

  if (version === 1) {
    if (has(value, "layers") || has(value, "frames") || has(value, "tags")) fail("Invalid v1 project");
    doc.frames[0].cels[0] = readPixelArray(value.pixels, cellsPerCel);
    return doc;
  }

  const { layers, frames } = value;
  if (
    has(value, "pixels") ||
    !Array.isArray(layers) ||
    layers.length < 1 ||
    layers.length > MAX_LAYERS ||
    !Array.isArray(frames) ||
    frames.length < 1 ||
    frames.length > MAX_FRAMES ||
    cellsPerCel * layers.length * frames.length > MAX_DOCUMENT_PIXELS
  ) {
    fail("Invalid project structure");
  }
  const layerIds = new Set<string>();
  doc.layers = layers.map((layer) => readLayer(layer, version, layerIds));
  const frameIds = new Set<string>();
  doc.frames = frames.map((frame) => readFrame(frame, layers.length, cellsPerCel, frameIds));
  if (has(value, "tags")) {
    if (version < 3) fail("Tags require project v3");
    doc.tags = readTags(value.tags, version, doc.frames);
  }
  return doc;
}
