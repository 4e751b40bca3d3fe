/**
 * The JSON body of a command's named arguments when some of them are large
 * byte arrays (an image's RGBA bytes: up to 33,554,432 values for an atlas
 * sheet). The host reads byte arrays as JSON lists of numbers; building such a
 * list as a JavaScript array and handing it to `JSON.stringify` would hold
 * tens of millions of numbers, then a string of over a hundred megabytes, at
 * once. Here each byte array is written as text straight into the UTF-8 body,
 * a byte's digits at a time, and nothing larger than the body is ever made.
 */

/** Bytes that travel as a JSON list of numbers. */
export class ByteList {
  constructor(readonly bytes: ArrayLike<number>) {}
}

export function byteList(bytes: ArrayLike<number>): ByteList {
  return new ByteList(bytes);
}

/** Each byte value's decimal digits. */
const DIGITS: readonly Uint8Array[] = Array.from({ length: 256 }, (_, value) => new TextEncoder().encode(String(value)));

const encoder = new TextEncoder();

type Piece = Uint8Array | ByteList;

function hasByteList(value: unknown): boolean {
  if (value instanceof ByteList) return true;
  if (Array.isArray(value)) return value.some(hasByteList);
  if (typeof value === "object" && value !== null && Object.getPrototypeOf(value) === Object.prototype) {
    return Object.values(value).some(hasByteList);
  }
  return false;
}

/** Splits the value into JSON text pieces around its byte lists, in order. */
function collect(value: unknown, pieces: Piece[], text: string[]): void {
  if (!hasByteList(value)) {
    text.push(JSON.stringify(value) ?? "null");
  } else if (value instanceof ByteList) {
    if (text.length > 0) pieces.push(encoder.encode(text.splice(0).join("")));
    pieces.push(value);
  } else if (Array.isArray(value)) {
    text.push("[");
    value.forEach((item, index) => {
      if (index > 0) text.push(",");
      collect(item, pieces, text);
    });
    text.push("]");
  } else {
    text.push("{");
    let first = true;
    for (const [key, item] of Object.entries(value as Record<string, unknown>)) {
      if (item === undefined) continue;
      text.push(first ? "" : ",", JSON.stringify(key), ":");
      first = false;
      collect(item, pieces, text);
    }
    text.push("}");
  }
}

function listLength(list: ByteList): number {
  const { bytes } = list;
  let length = 2 + Math.max(0, bytes.length - 1);
  for (let i = 0; i < bytes.length; i++) length += DIGITS[bytes[i] & 255].length;
  return length;
}

function writeList(out: Uint8Array, at: number, list: ByteList): number {
  const { bytes } = list;
  out[at++] = 0x5b; // [
  for (let i = 0; i < bytes.length; i++) {
    if (i > 0) out[at++] = 0x2c; // ,
    const digits = DIGITS[bytes[i] & 255];
    out[at++] = digits[0];
    if (digits.length > 1) out[at++] = digits[1];
    if (digits.length > 2) out[at++] = digits[2];
  }
  out[at++] = 0x5d; // ]
  return at;
}

/**
 * The JSON text of `args`: a string when it holds no byte list, else its
 * UTF-8 bytes with every byte list written as a list of numbers.
 */
export function jsonArguments(args: unknown): string | Uint8Array {
  if (!hasByteList(args)) return JSON.stringify(args);
  const pieces: Piece[] = [];
  const text: string[] = [];
  collect(args, pieces, text);
  if (text.length > 0) pieces.push(encoder.encode(text.join("")));
  let length = 0;
  for (const piece of pieces) length += piece instanceof ByteList ? listLength(piece) : piece.length;
  const out = new Uint8Array(length);
  let at = 0;
  for (const piece of pieces) {
    if (piece instanceof ByteList) {
      at = writeList(out, at, piece);
    } else {
      out.set(piece, at);
      at += piece.length;
    }
  }
  return out;
}
