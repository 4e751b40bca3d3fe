/**
 * The project text: its writer (always version 5) and its reader (versions 1
 * to 5, giving a version-5 document).
 *
 * The writer emits compact JSON: the document's keys in the format's order,
 * each layer's and tag's in the record's own order. It writes UTF-8 bytes
 * straight into one buffer of the measured length, so a document
 * at the cell limit (about 46 MB of text) is written without building a
 * string per pixel list; the text form is those bytes decoded.
 *
 * The reader checks step by step and raises the first failing step's fixed
 * message. It drops keys the format does not define. Names it keeps are made
 * well-formed (lone surrogates become U+FFFD); ids are kept exactly as
 * written, since two ids that differ only in their lone surrogates are two
 * ids. The writer writes a lone surrogate of an id as its JSON escape, which
 * the native reader keeps the same way.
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
import { jsonList, parseJsonBytes } from "./json-bytes";
import { toWellFormedText, trimTagName } from "./text";

/** From this many cells (width x height x layers x frames) a document is written in the codec worker. */
export const CODEC_WORKER_THRESHOLD = 256 * 1024;
/** From this many UTF-16 code units of text, or bytes, a project is read in the codec worker. */
export const PARSE_WORKER_THRESHOLD = 2 * CODEC_WORKER_THRESHOLD;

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

/** An id exactly as it is: JSON text writes a lone surrogate as its escape. */
function jsonId(id: string): string {
  return JSON.stringify(id);
}

/** Keys whose values are ids or lists of ids. */
const ID_KEYS: ReadonlySet<string> = new Set(["id", "frameIds"]);

function jsonValue(value: unknown, text: (text: string) => string = jsonText): string {
  if (typeof value === "string") return text(value);
  if (Array.isArray(value)) return "[" + value.map((item) => jsonValue(item, text)).join(",") + "]";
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
    if (keys.has(key) && value !== undefined) {
      parts.push(JSON.stringify(key) + ":" + jsonValue(value, ID_KEYS.has(key) ? jsonId : jsonText));
    }
  }
  return "{" + parts.join(",") + "}";
}

const utf8Encoder = new TextEncoder();

/** The ASCII codes of "00" to "99", two bytes each. */
const DIGIT_PAIRS = Uint8Array.from({ length: 200 }, (_, i) => 0x30 + (i % 2 === 0 ? Math.floor(i / 20) : (i >> 1) % 10));

function decimalLength(value: number): number {
  if (value < 100000) return value < 10 ? 1 : value < 100 ? 2 : value < 1000 ? 3 : value < 10000 ? 4 : 5;
  return value < 1000000 ? 6 : value < 10000000 ? 7 : value < 100000000 ? 8 : value < 1000000000 ? 9 : 10;
}

/** Writes an unsigned 32-bit value in decimal at `pos`; returns the position after it. */
function writeDecimal(out: Uint8Array, pos: number, value: number): number {
  const end = pos + decimalLength(value);
  let at = end;
  let rest = value;
  if (rest > 0x7fffffff) {
    // One step in doubles brings the value into the integer range. The
    // quotient is truncated with >>> 0 (exact here, and far faster than
    // Math.floor in this engine); the table index is kept an integer.
    const quotient = (rest / 100) >>> 0;
    const pair = (rest - quotient * 100) << 1;
    out[--at] = DIGIT_PAIRS[pair + 1];
    out[--at] = DIGIT_PAIRS[pair];
    rest = quotient;
  }
  while (rest >= 100) {
    const quotient = (rest / 100) | 0;
    const pair = (rest - quotient * 100) << 1;
    out[--at] = DIGIT_PAIRS[pair + 1];
    out[--at] = DIGIT_PAIRS[pair];
    rest = quotient;
  }
  if (rest >= 10) {
    out[--at] = DIGIT_PAIRS[rest * 2 + 1];
    out[--at] = DIGIT_PAIRS[rest * 2];
  } else {
    out[--at] = 0x30 + rest;
  }
  return end;
}

/** Bytes of "[v,v,...]" for a cel. */
function celLength(cel: Cel): number {
  let length = 2 + Math.max(0, cel.length - 1);
  for (let i = 0; i < cel.length; i++) length += decimalLength(cel[i]);
  return length;
}

function writeCel(out: Uint8Array, pos: number, cel: Cel): number {
  out[pos++] = 0x5b;
  for (let i = 0; i < cel.length; i++) {
    if (i > 0) out[pos++] = 0x2c;
    pos = writeDecimal(out, pos, cel[i]);
  }
  out[pos++] = 0x5d;
  return pos;
}

function headText(doc: Project): string {
  let head =
    `{"format":"kadro","version":5,"name":${jsonText(doc.name)},"width":${doc.width},"height":${doc.height}` +
    `,"layers":[${doc.layers.map((layer) => jsonRecord(layer, LAYER_KEYS)).join(",")}]`;
  if (doc.tags) head += `,"tags":[${doc.tags.map((tag) => jsonRecord(tag, TAG_KEYS)).join(",")}]`;
  return head + ',"frames":[';
}

/** A frame's text up to its first cel. */
function frameHeadText(frame: Frame, index: number): string {
  return `${index > 0 ? "," : ""}{"id":${jsonId(frame.id)},"durationMs":${frame.durationMs},"cels":[`;
}

/** Bytes of a frame's cels: "[...],[...]". */
function celsLength(cels: Cel[]): number {
  let length = Math.max(0, cels.length - 1);
  for (const cel of cels) length += celLength(cel);
  return length;
}

function writeCels(out: Uint8Array, pos: number, cels: Cel[]): number {
  for (let celIndex = 0; celIndex < cels.length; celIndex++) {
    if (celIndex > 0) out[pos++] = 0x2c;
    pos = writeCel(out, pos, cels[celIndex]);
  }
  return pos;
}

const FRAME_END = "]}";
const DOCUMENT_END = "]}";

/**
 * The UTF-8 bytes of the project text, version 5, compact JSON. The exact
 * length is measured first and every byte written once into one buffer, so
 * no intermediate string ever holds pixel values. Trusts the document's
 * invariants.
 */
export function serializeProjectUtf8(doc: Project): Uint8Array {
  const head = utf8Encoder.encode(headText(doc));
  const frameHeads = doc.frames.map((frame, index) => utf8Encoder.encode(frameHeadText(frame, index)));
  let length = head.length + DOCUMENT_END.length;
  doc.frames.forEach((frame, index) => {
    length += frameHeads[index].length + celsLength(frame.cels) + FRAME_END.length;
  });
  const out = new Uint8Array(length);
  out.set(head);
  let pos = head.length;
  // Plain loops: a position variable captured by a callback made this several times slower.
  for (let index = 0; index < doc.frames.length; index++) {
    out.set(frameHeads[index], pos);
    pos += frameHeads[index].length;
    pos = writeCels(out, pos, doc.frames[index].cels);
    out[pos++] = 0x5d; // FRAME_END
    out[pos++] = 0x7d;
  }
  out[pos++] = 0x5d; // DOCUMENT_END
  out[pos++] = 0x7d;
  return out;
}

/**
 * Pixel text is ASCII, and decoding ASCII bytes as windows-1252 ("latin1")
 * gives the same text; web engines do that far faster than decoding UTF-8
 * (the program's engine about a hundred times), as the bytes stay as they are.
 */
const asciiDecoder = new TextDecoder("latin1");

/**
 * Bytes of pixel text decoded at a time. Engines decode pieces of this size
 * much faster than one piece of tens of megabytes, and it bounds the largest
 * intermediate string.
 */
const TEXT_RUN_BYTES = 256 * 1024;
/** Room kept free in a run for the longest step: ",", ten digits, "]", ",", "[". */
const RUN_MARGIN = 16;

/** Pushes the pixel text of a frame's cels, "[...],[...]", in runs. */
function pushCelsText(pieces: string[], cels: Cel[], run: Uint8Array): void {
  const flushAt = run.length - RUN_MARGIN;
  let pos = 0;
  for (let celIndex = 0; celIndex < cels.length; celIndex++) {
    if (celIndex > 0) run[pos++] = 0x2c;
    run[pos++] = 0x5b;
    const cel = cels[celIndex];
    for (let i = 0; i < cel.length; i++) {
      if (pos > flushAt) {
        pieces.push(asciiDecoder.decode(run.subarray(0, pos)));
        pos = 0;
      }
      if (i > 0) run[pos++] = 0x2c;
      pos = writeDecimal(run, pos, cel[i]);
    }
    run[pos++] = 0x5d;
    if (pos > flushAt) {
      pieces.push(asciiDecoder.decode(run.subarray(0, pos)));
      pos = 0;
    }
  }
  if (pos > 0) pieces.push(asciiDecoder.decode(run.subarray(0, pos)));
}

/**
 * The project text of a document, version 5, compact JSON: the same text as
 * the UTF-8 bytes of `serializeProjectUtf8`, built from the record strings
 * and the pixel text, written in runs and joined once at the end.
 */
export function serializeProject(doc: Project): string {
  const run = new Uint8Array(TEXT_RUN_BYTES);
  const pieces = [headText(doc)];
  doc.frames.forEach((frame, index) => {
    pieces.push(frameHeadText(frame, index));
    pushCelsText(pieces, frame.cels, run);
    pieces.push(FRAME_END);
  });
  pieces.push(DOCUMENT_END);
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
  if (!(value instanceof Float64Array || Array.isArray(value)) || value.length !== count) fail("Invalid pixel data");
  const pixels = new Uint32Array(count);
  // Only a whole number in 0..2^32-1 survives the unsigned conversion unchanged.
  // One loop per kind of list keeps each loop's element reads of one kind.
  if (value instanceof Float64Array) {
    for (let i = 0; i < count; i++) {
      const entry = value[i];
      if (entry >>> 0 !== entry) fail("Invalid pixel data");
      pixels[i] = entry;
    }
  } else {
    for (let i = 0; i < count; i++) {
      const entry = value[i];
      if (entry >>> 0 !== entry) fail("Invalid pixel data");
      pixels[i] = entry;
    }
  }
  return pixels;
}

/**
 * The text as UTF-8 bytes, or undefined when they would exceed the project
 * limit. Encodes once into room for at most one byte past the limit (pages
 * never written are never touched), instead of measuring first.
 */
function encodeWithinLimit(text: string): Uint8Array | undefined {
  if (text.length > MAX_PROJECT_BYTES) return undefined;
  const room = new Uint8Array(Math.min(text.length * 3, MAX_PROJECT_BYTES + 4));
  const { read, written } = utf8Encoder.encodeInto(text, room);
  if (read < text.length || written > MAX_PROJECT_BYTES) return undefined;
  return room.subarray(0, written);
}

function readLayer(value: unknown, version: number, seenIds: Set<string>): Layer {
  if (!isObject(value)) fail("Invalid layer");
  const { id, name, visible, locked, opacity } = value;
  if (!isValidId(id) || !isValidName(name)) fail("Invalid layer");
  if (seenIds.has(id)) fail("Invalid layer");
  if (typeof visible !== "boolean" || typeof locked !== "boolean") fail("Invalid layer");
  if (typeof opacity !== "number" || !Number.isFinite(opacity) || opacity < 0 || opacity > 1) fail("Invalid layer");
  const layer: Layer = { id, name: toWellFormedText(name), visible, locked, opacity };
  if (has(value, "blendMode")) {
    if (version < 5 || !isBlendMode(value.blendMode)) fail("Invalid layer");
    layer.blendMode = value.blendMode;
  }
  seenIds.add(id);
  return layer;
}

function readFrame(value: unknown, layerCount: number, cellsPerCel: number, seenIds: Set<string>): Frame {
  if (!isObject(value)) fail("Invalid frame");
  const { id, durationMs } = value;
  const cels = jsonList(value.cels);
  if (!isValidId(id)) fail("Invalid frame");
  if (seenIds.has(id)) fail("Invalid frame");
  if (
    typeof durationMs !== "number" ||
    !Number.isInteger(durationMs) ||
    durationMs < MIN_FRAME_DURATION_MS ||
    durationMs > MAX_FRAME_DURATION_MS
  ) {
    fail("Invalid frame");
  }
  if (!cels || cels.length !== layerCount) fail("Invalid frame");
  seenIds.add(id);
  return { id, durationMs, cels: cels.map((cel) => readPixelArray(cel, cellsPerCel)) };
}

function readTag(value: unknown, version: number, frameIds: Set<string>, seenIds: Set<string>, seenNames: Set<string>): AnimationTag {
  if (!isObject(value)) fail("Invalid animation tag");
  const { id, name } = value;
  const members = jsonList(value.frameIds);
  if (!isValidId(id)) fail("Invalid animation tag");
  if (seenIds.has(id)) fail("Invalid animation tag");
  if (typeof name !== "string") fail("Invalid animation tag");
  const tagName = toWellFormedText(name);
  if (tagName === "" || trimTagName(tagName) !== tagName || tagName.length > MAX_TAG_NAME_LENGTH || seenNames.has(tagName)) {
    fail("Invalid animation tag");
  }
  if (!members || members.length < 1 || members.length > MAX_FRAMES) fail("Invalid animation tag");
  const memberIds: string[] = [];
  const seenMembers = new Set<string>();
  for (const member of members) {
    if (typeof member !== "string") fail("Invalid animation tag");
    if (seenMembers.has(member) || !frameIds.has(member)) fail("Invalid animation tag");
    seenMembers.add(member);
    memberIds.push(member);
  }
  const tag: AnimationTag = { id, name: tagName, frameIds: memberIds };
  if (has(value, "direction")) {
    const direction = value.direction;
    if (version < 4 || !(TAG_DIRECTIONS as readonly unknown[]).includes(direction)) fail("Invalid animation tag");
    tag.direction = direction as AnimationTag["direction"];
  }
  seenIds.add(id);
  seenNames.add(tagName);
  return tag;
}

function readTags(tags: unknown, version: number, frames: Frame[]): AnimationTag[] {
  const value = jsonList(tags);
  if (!value || value.length > MAX_TAGS) fail("Invalid animation tags");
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
  // A lone surrogate in the text itself, which no file can hold, becomes U+FFFD
  // on encoding; one written as an escape is read as written.
  const bytes = encodeWithinLimit(text);
  if (!bytes) fail("Project too large");
  return readDocument(parseJsonBytes(bytes));
}

const BYTE_ORDER_MARK = [0xef, 0xbb, 0xbf];

/**
 * Reads project bytes as `parseProject` reads their text: strict UTF-8 (the
 * decoder's error wins over every other failure, as if the bytes were decoded
 * first), a leading byte-order mark dropped.
 */
export function parseProjectUtf8(bytes: Uint8Array): Project {
  const hasMark = bytes.length >= 3 && BYTE_ORDER_MARK.every((byte, i) => bytes[i] === byte);
  const body = hasMark ? bytes.subarray(3) : bytes;
  if (body.length > MAX_PROJECT_BYTES) fail("Project too large");
  let value: unknown;
  try {
    value = parseJsonBytes(body);
  } catch (error) {
    decodeProjectBytes(bytes);
    throw error;
  }
  // A finished read decoded every byte outside ASCII, so the bytes are valid UTF-8.
  return readDocument(value);
}

function readDocument(value: unknown): Project {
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

  const layers = jsonList(value.layers);
  const frames = jsonList(value.frames);
  if (
    has(value, "pixels") ||
    !layers ||
    layers.length < 1 ||
    layers.length > MAX_LAYERS ||
    !frames ||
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
