/**
 * The detached preview's channel: what the editor window and the preview
 * window say to each other over a broadcast channel of the web view, and the
 * checks both ends apply to what they hear. The two pages never talk through
 * the native side.
 *
 * A channel is named from a preview session id that belongs to one editor
 * window (kept in its session storage, so a reload keeps it); every preview
 * page draws a client id of its own when it starts, and every message names
 * the preview it comes from or is meant for. Anyone on the channel can post
 * anything, so each end checks every message it hears and ignores the rest.
 *
 * Times are read from a monotonic clock: a change of the wall clock must not
 * make a live preview look silent, or a silent one live.
 *
 * Pixels are the bulk of the traffic, and copying 4 MiB between the windows
 * costs more than anything else a frame does. So the preview keeps the
 * images it was sent, under keys the editor gives them, and drops those the
 * editor no longer lists; the editor, which tracks what the preview keeps,
 * then sends a kept image by its key alone (a played animation goes round
 * the same frames), or only the rectangle in which an image differs from a
 * kept one (a stroke changes a small part of the frame). A frame with whole
 * pixels and no key is still understood.
 */
import { MAX_CANVAS_SIZE, MAX_DOCUMENT_PIXELS, MAX_FRAMES, MAX_FRAME_DURATION_MS, MAX_NAME_LENGTH, MAX_TAG_NAME_LENGTH, MIN_FRAME_DURATION_MS } from "../model/document";
import { isIntegerIn } from "../model/values";
import { isValidAppearance, type AppearanceSettings } from "../styles/appearance";
import type { Language } from "../i18n";

export const PREVIEW_SESSION_KEY = "kadro.preview.session";
export const PREVIEW_CHANNEL_PREFIX = "kadro-preview-";
/** Longest client id either end accepts. */
export const MAX_CLIENT_LENGTH = 80;

/** The preview pings this often; the editor's watchdog and the preview's silence check run as often. */
export const PING_INTERVAL_MS = 1000;
/** Longer than this without hearing the other end counts as disconnected (three lost pings and some slack). */
export const SILENCE_LIMIT_MS = 3500;
/** A frame not acknowledged within this is sent again: the preview may have dropped it while reloading. */
export const FLIGHT_LIMIT_MS = 2000;
/** Changes within this are merged into one frame: a stroke or a playback tick is a burst. */
export const SEND_DELAY_MS = 16;

/** What the editor shows: the fields of a frame message besides `type`, `client` and `id`. */
export interface PreviewFrameFields {
  width: number;
  height: number;
  /** Pixels 0xRRGGBBAA of the shown frame's composite, row by row. */
  pixels: Uint32Array;
  name: string;
  tag: string;
  frameCount: number;
  frameIndex: number;
  durationMs: number;
  playing: boolean;
  canControl: boolean;
  language: Language;
  appearance: AppearanceSettings;
}

/** A frame as the preview shows it, its pixels whole. */
export interface PreviewFrame extends PreviewFrameFields {
  type: "frame";
  client: string;
  id: number;
}

/** Pixels of a kept image with one rectangle replaced. */
export interface PreviewPatch {
  /** The kept image the others come from. */
  base: number;
  x: number;
  y: number;
  width: number;
  height: number;
  /** The rectangle's pixels, row by row. */
  pixels: Uint32Array;
}

/**
 * A frame message as it travels: its pixels come whole (`pixels`), as a
 * patch of a kept image (`patch`), or as the kept image `image` itself.
 * With `image`, the preview keeps the frame's pixels under that key, and
 * afterwards only the images that `keep` lists.
 */
export interface PreviewFrameMessage extends Omit<PreviewFrame, "pixels"> {
  pixels?: Uint32Array;
  image?: number;
  keep?: number[];
  patch?: PreviewPatch;
}

export type PreviewMessage =
  | { type: "hello" | "ping" | "toggle" | "bye"; client: string }
  | { type: "pong" | "closed"; client: string }
  | { type: "ack"; client: string; id: number }
  | PreviewFrameMessage;

/** The preview keeps at most this many images, of at most this many pixels in all: every frame of the largest document. */
export const MAX_KEPT_IMAGES = 2 * MAX_FRAMES;
export const MAX_KEPT_PIXELS = MAX_DOCUMENT_PIXELS;

const SESSION_ID = /^[0-9a-f-]{36}$/;

/** A session id as the editor draws it: 36 characters, each a digit, a lower-case a..f or "-". */
export function isPreviewSessionId(value: unknown): value is string {
  return typeof value === "string" && SESSION_ID.test(value);
}

export function previewChannelName(session: string): string {
  return PREVIEW_CHANNEL_PREFIX + session;
}

/** A client id as messages carry it: a non-empty text of at most 80 characters. */
export function isClientId(value: unknown): value is string {
  return typeof value === "string" && value.length > 0 && value.length <= MAX_CLIENT_LENGTH;
}

type SessionStore = Pick<Storage, "getItem" | "setItem">;

function browserSessionStorage(): SessionStore {
  return globalThis.sessionStorage;
}

/**
 * This editor window's session id: the stored one when valid, else a new one,
 * stored. With storage refusing, a fresh id that lives as long as the page.
 */
export function previewSessionId(storage: () => SessionStore = browserSessionStorage, randomId: () => string = () => crypto.randomUUID()): string {
  try {
    const store = storage();
    const stored = store.getItem(PREVIEW_SESSION_KEY);
    if (isPreviewSessionId(stored)) return stored;
    const fresh = randomId();
    store.setItem(PREVIEW_SESSION_KEY, fresh);
    return fresh;
  } catch {
    return randomId();
  }
}

function isTextUpTo(value: unknown, max: number): value is string {
  return typeof value === "string" && value.length <= max;
}

function isImageKey(value: unknown): value is number {
  return Number.isSafeInteger(value) && (value as number) >= 1;
}

function isPatchOf(value: unknown, width: number, height: number): value is PreviewPatch {
  if (typeof value !== "object" || value === null) return false;
  const p = value as Record<string, unknown>;
  if (!isImageKey(p.base) || !isIntegerIn(p.x, 0, width) || !isIntegerIn(p.y, 0, height)) return false;
  if (!isIntegerIn(p.width, 0, width - (p.x as number)) || !isIntegerIn(p.height, 0, height - (p.y as number))) return false;
  return p.pixels instanceof Uint32Array && p.pixels.length === (p.width as number) * (p.height as number);
}

/** Whether a frame message's pixels are whole, or name kept images the way the editor names them. */
function hasFramePixels(m: Record<string, unknown>, width: number, height: number): boolean {
  if (m.keep !== undefined && !(Array.isArray(m.keep) && m.keep.length <= MAX_KEPT_IMAGES && m.keep.every(isImageKey))) return false;
  if (m.image !== undefined && !isImageKey(m.image)) return false;
  if (m.pixels !== undefined) return m.patch === undefined && m.pixels instanceof Uint32Array && m.pixels.length === width * height;
  if (m.image === undefined) return false;
  return m.patch === undefined || isPatchOf(m.patch, width, height);
}

/**
 * Whether a message is a frame the preview may show: every member present
 * and in range. Kept images it names are looked up by the preview, which
 * ignores a frame naming one it does not keep.
 */
export function isPreviewFrameMessage(value: unknown): value is PreviewFrameMessage {
  if (typeof value !== "object" || value === null) return false;
  const m = value as Record<string, unknown>;
  if (m.type !== "frame" || !isTextUpTo(m.client, MAX_CLIENT_LENGTH)) return false;
  if (!Number.isSafeInteger(m.id) || (m.id as number) < 1) return false;
  if (!isIntegerIn(m.width, 1, MAX_CANVAS_SIZE) || !isIntegerIn(m.height, 1, MAX_CANVAS_SIZE)) return false;
  if (!hasFramePixels(m, m.width as number, m.height as number)) return false;
  if (!isTextUpTo(m.name, MAX_NAME_LENGTH) || !isTextUpTo(m.tag, MAX_TAG_NAME_LENGTH)) return false;
  if (!isIntegerIn(m.frameCount, 1, MAX_FRAMES) || !isIntegerIn(m.frameIndex, 0, (m.frameCount as number) - 1)) return false;
  if (!isIntegerIn(m.durationMs, MIN_FRAME_DURATION_MS, MAX_FRAME_DURATION_MS)) return false;
  if (typeof m.playing !== "boolean" || typeof m.canControl !== "boolean") return false;
  if (m.language !== "zh-CN" && m.language !== "en") return false;
  return isValidAppearance(m.appearance);
}

/** Both ends' clock and timers; tests give their own. */
export interface PreviewTimers {
  /** Milliseconds on a monotonic clock. */
  now(): number;
  setTimeout(run: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
  setInterval(run: () => void, ms: number): unknown;
  clearInterval(handle: unknown): void;
}

export const browserTimers: PreviewTimers = {
  now: () => performance.now(),
  setTimeout: (run, ms) => globalThis.setTimeout(run, ms),
  clearTimeout: (handle) => globalThis.clearTimeout(handle as ReturnType<typeof setTimeout>),
  setInterval: (run, ms) => globalThis.setInterval(run, ms),
  clearInterval: (handle) => globalThis.clearInterval(handle as ReturnType<typeof setInterval>),
};
