/**
 * The page's door to the desktop host: whether we run inside it, the command
 * call (`invoke`) and the operations on our own window.
 *
 * Commands travel as POST requests to `ipc://localhost/<command>`: a JSON body
 * (`Content-Type: application/json`) of named arguments, or a raw byte body
 * (`application/octet-stream`) with `x-kadro-*` headers and its length in the
 * address (`?bytes=<n>`, a hint for the host's buffer). A large raw body goes
 * in pieces (see `sendRawBody`). The host answers JSON, text or bytes; a
 * failure is a non-2xx status whose body is the failure text. A page that says
 * so (`answer-pieces=1`) gets a large raw answer in pieces (see `readHeldAnswer`).
 * When the request itself cannot be made, a JSON call falls back to the host's
 * message channel. Window operations go over the message channel only; their
 * module (`./window`) is loaded when a page first needs its window.
 */

import { jsonArguments } from "./json-arguments";
import { hostGlobal, messageHandler, viaMessage } from "./message-channel";

/** Whether the page runs inside the desktop host, asked now (the host marks the page's global object). */
export function inDesktopHost(): boolean {
  return hostGlobal().__VINTRA_DESKTOP__ === true;
}

/** True when the page runs inside the desktop host; decided once, at load. */
export const isDesktop: boolean = inDesktopHost();

export type InvokeArgs = Record<string, unknown>;

export interface RawCall {
  body: Uint8Array;
  headers?: Record<string, string>;
}

function isRawCall(value: InvokeArgs | RawCall | Uint8Array | undefined): value is RawCall {
  return typeof value === "object" && value !== null && (value as RawCall).body instanceof Uint8Array;
}

/**
 * The size of the pieces a large raw body is sent in. The web engine copies a
 * request's body on the page's thread as it sends it: a project of tens of
 * megabytes in one request stopped the page for longer than a frame, while a
 * piece of this size costs a few milliseconds, with the page's other work in
 * between. Larger pieces stop the page longer, smaller ones add requests.
 */
export const BODY_PIECE_BYTES = 4 * 1024 * 1024;
/** The largest raw body any command takes; a longer one goes whole, so its command refuses it as ever. */
const MAX_PIECED_BODY_BYTES = 64 * 1024 * 1024;

/** Bodies sent in pieces so far: each takes its number as its name. */
let piecedBodies = 0;

/**
 * Sends a raw body to `url`: in one request, or, when it is larger than one
 * piece, as one request per piece, in order, each waiting for the one before.
 * The host keeps the pieces and runs the command when the last one comes, with
 * the last request's headers: the command sees one call with the whole body.
 * Answers the command's response, or the first refused piece's.
 */
async function sendRawBody(url: string, raw: RawCall): Promise<Response> {
  const { body } = raw;
  const total = body.byteLength;
  const request = (address: string, part: Uint8Array, headers: Record<string, string>) =>
    fetch(`${address}&${ANSWER_PIECES}`, { method: "POST", headers: { "Content-Type": "application/octet-stream", ...headers }, body: part as BodyInit });
  // The length lets the host read a large body into one buffer of its size.
  if (total <= BODY_PIECE_BYTES || total > MAX_PIECED_BODY_BYTES) return request(`${url}?bytes=${total}`, body, raw.headers ?? {});
  const upload = `u${++piecedBodies}`;
  for (let at = 0; ; at += BODY_PIECE_BYTES) {
    const end = Math.min(total, at + BODY_PIECE_BYTES);
    const last = end === total;
    const response = await request(`${url}?bytes=${end - at}&upload=${upload}&at=${at}&total=${total}`, body.subarray(at, end), last ? (raw.headers ?? {}) : {});
    if (last || !response.ok) return response;
  }
}

/** The largest declared length a raw answer's buffer is sized from in advance. */
const MAX_PRESIZED_ANSWER_BYTES = 256 * 1024 * 1024;

/** The address's word that the page takes a large raw answer in pieces. */
const ANSWER_PIECES = "answer-pieces=1";
/** The type of the note by which the host announces an answer it holds for the page. */
const HELD_ANSWER_TYPE = "application/vnd.vintra.answer-pieces+json";

/**
 * A large raw answer that the host holds for the page, fetched piece by
 * piece, each after the one before, into one buffer of its length. The web
 * engine hands an answer to the page in small messages, each handled on the
 * page's thread; tens of megabytes of them queued up whenever the page was
 * busy meanwhile and were handled in one go, stopping the page for a tenth of
 * a second and more. With one piece on its way at a time, little can queue.
 */
async function readHeldAnswer(url: string, note: unknown): Promise<Uint8Array> {
  const { answer, length } = (note ?? {}) as { answer?: unknown; length?: unknown };
  if (!Number.isSafeInteger(answer) || !Number.isSafeInteger(length) || (length as number) < 0 || (length as number) > MAX_PRESIZED_ANSWER_BYTES) {
    throw "Answer download failed: the host's note is not readable";
  }
  const bytes = new Uint8Array(length as number);
  for (let at = 0; at < bytes.length; at += BODY_PIECE_BYTES) {
    const size = Math.min(BODY_PIECE_BYTES, bytes.length - at);
    const response = await fetch(`${url}?answer=${answer}&at=${at}&length=${size}`, { method: "POST" });
    if (!response.ok) throw await response.text();
    const piece = new Uint8Array(await response.arrayBuffer());
    if (piece.length !== size) throw "Answer download failed: a piece came short";
    bytes.set(piece, at);
  }
  return bytes;
}

/**
 * A raw answer's bytes, copied as they arrive into one buffer of the length
 * the host declared. The engine's own `arrayBuffer()` joins the whole answer
 * in one piece at the end, which held the page's thread up for a large one (a
 * project of tens of megabytes); so do the pieces as they come. Wherever the
 * declared length is missing or wrong, the bytes are still read whole.
 */
export async function readAnswerBytes(response: Response): Promise<Uint8Array> {
  const declared = Number(response.headers.get("content-length") ?? "");
  if (response.body === null || !Number.isSafeInteger(declared) || declared <= 0 || declared > MAX_PRESIZED_ANSWER_BYTES) {
    return new Uint8Array(await response.arrayBuffer());
  }
  const reader = response.body.getReader();
  let bytes = new Uint8Array(declared);
  let length = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    if (length + value.length > bytes.length) {
      const grown = new Uint8Array(Math.max(bytes.length * 2, length + value.length));
      grown.set(bytes.subarray(0, length));
      bytes = grown;
    }
    bytes.set(value, length);
    length += value.length;
  }
  return length === bytes.length ? bytes : bytes.slice(0, length);
}

async function readAnswer(response: Response, url: string): Promise<unknown> {
  const type = response.headers.get("content-type") ?? "";
  if (!response.ok) throw await response.text();
  if (type.startsWith(HELD_ANSWER_TYPE)) return readHeldAnswer(url, JSON.parse(await response.text()));
  if (type.startsWith("application/octet-stream")) return readAnswerBytes(response);
  if (type.startsWith("application/json")) return JSON.parse(await response.text());
  return response.text();
}

/**
 * Calls a host command. `args` is an object of named arguments (camel-case
 * keys; byte arrays as `byteList`s), or raw bytes with optional headers.
 * Resolves with the decoded JSON value, or a `Uint8Array` for a binary
 * answer; rejects with the failure text.
 */
export async function invoke<T = unknown>(command: string, args: InvokeArgs | RawCall | Uint8Array = {}): Promise<T> {
  const url = `ipc://localhost/${encodeURIComponent(command)}`;
  if (args instanceof Uint8Array || isRawCall(args)) {
    const raw: RawCall = args instanceof Uint8Array ? { body: args } : args;
    return (await readAnswer(await sendRawBody(url, raw), url)) as T;
  }
  const answer = await callWithArguments(command, args, true);
  return (answer.response ? await readAnswer(answer.response, url) : answer.value) as T;
}

/**
 * A call with named arguments: the host's response, or the message channel's
 * parsed answer when no request could be made. `inPieces`: the caller takes a
 * large raw answer in pieces.
 */
async function callWithArguments(
  command: string,
  args: InvokeArgs,
  inPieces = false,
): Promise<{ response: Response; value?: undefined } | { response?: undefined; value: unknown }> {
  const url = `ipc://localhost/${encodeURIComponent(command)}`;
  const json = jsonArguments(args);
  try {
    const address = inPieces ? `${url}?${ANSWER_PIECES}` : url;
    return { response: await fetch(address, { method: "POST", headers: { "Content-Type": "application/json" }, body: json as BodyInit }) };
  } catch (requestFailure) {
    const fallback = messageHandler("ipc");
    if (!fallback) throw requestFailure;
    const text = typeof json === "string" ? json : new TextDecoder().decode(json);
    return { value: await viaMessage(fallback, { command, args: text }) };
  }
}

/**
 * As `invoke` with named arguments, but the answer comes back unread, as the
 * host's response, for a caller that reads a large answer itself (as it
 * arrives, and faster than the generic JSON reader); over the message-channel
 * fallback it arrives parsed, as `value`. A failure rejects with its text.
 */
export async function invokeForResponse(command: string, args: InvokeArgs = {}): Promise<{ response: Response } | { value: unknown }> {
  const answer = await callWithArguments(command, args);
  if (!answer.response) return { value: answer.value };
  if (!answer.response.ok) throw await answer.response.text();
  return { response: answer.response };
}

/** The page's own window: the window interface module, loaded on demand. */
export function loadWindowInterface(): Promise<typeof import("./window")> {
  return import("./window");
}
