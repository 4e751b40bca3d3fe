/**
 * Reading the host's image answers: `name` (where a file gave the image),
 * `width`, `height` and `rgba`, a JSON list of width x height x 4 numbers.
 * The largest image is an answer of 35 to 55 MB, and the generic JSON reader
 * spends longer on that list than the channel takes to carry it; so the
 * numbers are read into a byte array straight from the answer's bytes, chunk
 * by chunk while the rest is still arriving. The host writes the list last
 * and compactly; an answer of any other shape goes to the generic reader
 * instead, so only speed depends on that.
 */

export interface RgbaImageAnswer {
  name?: string;
  width: number;
  height: number;
  rgba: ArrayLike<number>;
}

const COMMA = 0x2c;
const ZERO = 0x30;
const NINE = 0x39;
const CLOSE_LIST = 0x5d;
const CLOSE_OBJECT = 0x7d;
/** What stands between the head's fields and the list; it cannot occur inside a JSON string. */
const LIST_KEY = Uint8Array.from([...',"rgba":['].map((c) => c.charCodeAt(0)));
/** A head longer than this is no answer of ours. */
const MAX_HEAD_BYTES = 1 << 16;

/** Reads `count` numbers 0..255, comma-separated, then "]}" and the end, from successive chunks. */
class ByteListReader {
  readonly out: Uint8Array;
  private index = 0;
  private value = 0;
  private digits = 0;
  /** After the list's "]" and the object's "}" nothing may follow. */
  private stage: "numbers" | "closeObject" | "end" = "numbers";
  failed = false;

  constructor(count: number) {
    this.out = new Uint8Array(count);
  }

  feed(bytes: Uint8Array, from = 0): void {
    const out = this.out;
    let { index, value, digits } = this;
    for (let at = from; at < bytes.length && !this.failed; at++) {
      const byte = bytes[at];
      if (this.stage !== "numbers") {
        if (this.stage === "closeObject" && byte === CLOSE_OBJECT) this.stage = "end";
        else this.failed = true;
        continue;
      }
      if (byte >= ZERO && byte <= NINE) {
        // JSON allows no leading zero, and no byte has four digits.
        if ((digits > 0 && value === 0) || digits === 3) this.failed = true;
        value = value * 10 + byte - ZERO;
        digits++;
        continue;
      }
      if (digits === 0 || value > 255 || index === out.length || (byte !== COMMA && byte !== CLOSE_LIST)) {
        this.failed = true;
        continue;
      }
      out[index++] = value;
      value = 0;
      digits = 0;
      if (byte === CLOSE_LIST) this.stage = index === out.length ? "closeObject" : "end";
      if (byte === CLOSE_LIST && index !== out.length) this.failed = true;
    }
    this.index = index;
    this.value = value;
    this.digits = digits;
  }

  get complete(): boolean {
    return !this.failed && this.stage === "end";
  }
}

function indexOf(bytes: Uint8Array, pattern: Uint8Array): number {
  const last = bytes.length - pattern.length;
  outer: for (let at = 0; at <= last; at++) {
    for (let i = 0; i < pattern.length; i++) if (bytes[at + i] !== pattern[i]) continue outer;
    return at;
  }
  return -1;
}

function concat(chunks: Uint8Array[]): Uint8Array {
  if (chunks.length === 1) return chunks[0];
  const whole = new Uint8Array(chunks.reduce((sum, chunk) => sum + chunk.length, 0));
  let at = 0;
  for (const chunk of chunks) {
    whole.set(chunk, at);
    at += chunk.length;
  }
  return whole;
}

/** The head's fields, when they are an image's. */
function readHead(head: Uint8Array): { name?: string; width: number; height: number } | null {
  let fields: unknown;
  try {
    fields = JSON.parse(`${new TextDecoder().decode(head)}}`);
  } catch {
    return null;
  }
  const { name, width, height } = (fields ?? {}) as Partial<RgbaImageAnswer>;
  if (typeof fields !== "object" || !Number.isSafeInteger(width) || !Number.isSafeInteger(height)) return null;
  if (width! < 0 || height! < 0 || width! * height! > 2 ** 28 || (name !== undefined && typeof name !== "string")) return null;
  return name === undefined ? { width: width!, height: height! } : { name, width: width!, height: height! };
}

/** The answer read from its chunks; anything but a compact image answer goes to the generic reader. */
async function readChunks(chunks: AsyncIterable<Uint8Array>): Promise<RgbaImageAnswer | null> {
  const kept: Uint8Array[] = [];
  let headChunks: Uint8Array[] = [];
  let head: ReturnType<typeof readHead> = null;
  let list: ByteListReader | null = null;
  let shaped = true;
  for await (const chunk of chunks) {
    kept.push(chunk);
    if (!shaped) continue;
    if (list) {
      list.feed(chunk);
      shaped = !list.failed;
      continue;
    }
    headChunks.push(chunk);
    const start = concat(headChunks);
    headChunks = [start];
    const key = indexOf(start, LIST_KEY);
    if (key < 0) {
      shaped = start.length <= MAX_HEAD_BYTES;
      continue;
    }
    head = readHead(start.subarray(0, key));
    if (!head) {
      shaped = false;
      continue;
    }
    list = new ByteListReader(head.width * head.height * 4);
    list.feed(start, key + LIST_KEY.length);
    shaped = !list.failed;
  }
  if (shaped && head && list?.complete) return { ...head, rgba: list.out };
  return JSON.parse(new TextDecoder().decode(concat(kept))) as RgbaImageAnswer | null;
}

async function* single(bytes: Uint8Array): AsyncIterable<Uint8Array> {
  yield bytes;
}

async function* bodyChunks(response: Response): AsyncIterable<Uint8Array> {
  const reader = response.body!.getReader();
  for (;;) {
    const { done, value } = await reader.read();
    if (done) return;
    yield value;
  }
}

/**
 * The answer read as JSON: an image, null, or whatever else the host sent;
 * given parsed (the message-channel fallback), it is passed on as it is.
 */
export async function readRgbaImageAnswer(answer: { response: Response } | { bytes: Uint8Array } | { value: unknown }): Promise<RgbaImageAnswer | null> {
  if ("value" in answer) return answer.value as RgbaImageAnswer | null;
  if ("bytes" in answer) return readChunks(single(answer.bytes));
  if (!answer.response.body) return readChunks(single(new Uint8Array(await answer.response.arrayBuffer())));
  return readChunks(bodyChunks(answer.response));
}
