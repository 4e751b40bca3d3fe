/**
 * A strict JSON reader working directly on UTF-8 bytes, giving the same
 * values as JSON.parse on the decoded text.
 *
 * Project texts are mostly long lists of pixel numbers. JSON.parse spends
 * most of its time on them (boxing every value above 2^31, regrowing lists of
 * a million entries) and needs the whole text decoded first; this reader
 * scans bytes, reads plain integers without leaving the loop and keeps lists
 * of numbers in typed arrays. It keeps no
 * recursion (nesting depth is bounded only by memory, as with JSON.parse).
 *
 * Text inside strings must be valid UTF-8 and is decoded strictly; a byte
 * outside the ASCII range anywhere else is a syntax error.
 */

const QUOTE = 0x22;
const BACKSLASH = 0x5c;
const COMMA = 0x2c;
const COLON = 0x3a;
const OPEN_BRACE = 0x7b;
const CLOSE_BRACE = 0x7d;
const OPEN_BRACKET = 0x5b;
const CLOSE_BRACKET = 0x5d;
const MINUS = 0x2d;
const PLUS = 0x2b;
const DOT = 0x2e;
const DIGIT_0 = 0x30;
const DIGIT_9 = 0x39;
const LOWER_E = 0x65;
const UPPER_E = 0x45;

/** Digits a plain integer may have and still be summed exactly in a double. */
const EXACT_DIGITS = 15;

type JsonObject = Record<string, unknown>;
type Container = unknown[] | JsonObject;

const strictDecoder = new TextDecoder("utf-8", { fatal: true, ignoreBOM: true });

function isWhiteSpace(byte: number): boolean {
  return byte === 0x20 || byte === 0x0a || byte === 0x0d || byte === 0x09;
}

function setMember(object: JsonObject, key: string, value: unknown): void {
  // A "__proto__" member is an ordinary own property, as JSON.parse makes it.
  if (key === "__proto__") {
    Object.defineProperty(object, key, { value, writable: true, enumerable: true, configurable: true });
  } else {
    object[key] = value;
  }
}

function hexValue(byte: number): number {
  if (byte >= DIGIT_0 && byte <= DIGIT_9) return byte - DIGIT_0;
  const lower = byte | 0x20;
  if (lower >= 0x61 && lower <= 0x66) return lower - 0x61 + 10;
  return -1;
}

const ESCAPED: Record<number, string> = {
  0x22: '"',
  0x5c: "\\",
  0x2f: "/",
  0x62: "\b",
  0x66: "\f",
  0x6e: "\n",
  0x72: "\r",
  0x74: "\t",
};

class JsonByteReader {
  private pos = 0;
  /** Numbers of the list being read; grows as needed and is reused for every list. */
  private scratch = new Float64Array(1024);

  constructor(private readonly bytes: Uint8Array) {}

  private fail(): never {
    if (this.pos >= this.bytes.length) throw new SyntaxError("Unexpected end of JSON input");
    throw new SyntaxError(`Unexpected character in JSON at position ${this.pos}`);
  }

  private skipWhiteSpace(): number {
    const bytes = this.bytes;
    let pos = this.pos;
    while (pos < bytes.length && isWhiteSpace(bytes[pos])) pos++;
    this.pos = pos;
    return pos < bytes.length ? bytes[pos] : -1;
  }

  private expectLiteral(literal: string, value: unknown): unknown {
    for (let i = 0; i < literal.length; i++) {
      if (this.bytes[this.pos] !== literal.charCodeAt(i)) this.fail();
      this.pos++;
    }
    return value;
  }

  private readNumber(): number {
    const bytes = this.bytes;
    const start = this.pos;
    let pos = start;
    const negative = bytes[pos] === MINUS;
    if (negative) pos++;
    let byte = bytes[pos];
    let value = 0;
    let digits = 0;
    if (byte === DIGIT_0) {
      pos++;
      digits = 1;
    } else if (byte >= DIGIT_0 + 1 && byte <= DIGIT_9) {
      do {
        value = value * 10 + (byte - DIGIT_0);
        digits++;
        byte = bytes[++pos];
      } while (byte >= DIGIT_0 && byte <= DIGIT_9);
    } else {
      this.pos = pos;
      this.fail();
    }
    byte = bytes[pos];
    if (byte !== DOT && byte !== LOWER_E && byte !== UPPER_E && digits <= EXACT_DIGITS) {
      this.pos = pos;
      return negative ? -value : value;
    }
    // A fraction, an exponent or a long integer: check the grammar, then let
    // the engine's number conversion round it exactly as JSON.parse does.
    if (byte === DOT) {
      byte = bytes[++pos];
      if (!(byte >= DIGIT_0 && byte <= DIGIT_9)) {
        this.pos = pos;
        this.fail();
      }
      while (byte >= DIGIT_0 && byte <= DIGIT_9) byte = bytes[++pos];
    }
    if (byte === LOWER_E || byte === UPPER_E) {
      byte = bytes[++pos];
      if (byte === PLUS || byte === MINUS) byte = bytes[++pos];
      if (!(byte >= DIGIT_0 && byte <= DIGIT_9)) {
        this.pos = pos;
        this.fail();
      }
      while (byte >= DIGIT_0 && byte <= DIGIT_9) byte = bytes[++pos];
    }
    this.pos = pos;
    return Number(String.fromCharCode.apply(null, Array.from(bytes.subarray(start, pos))));
  }

  private readString(): string {
    const bytes = this.bytes;
    let pos = this.pos + 1;
    let segmentStart = pos;
    let text = "";
    let ascii = true;
    for (;;) {
      if (pos >= bytes.length) {
        this.pos = pos;
        this.fail();
      }
      const byte = bytes[pos];
      if (byte === QUOTE) break;
      if (byte < 0x20) {
        this.pos = pos;
        this.fail();
      }
      if (byte === BACKSLASH) {
        text += this.decodeSegment(segmentStart, pos, ascii);
        ascii = true;
        const escape = bytes[pos + 1];
        if (escape === 0x75) {
          let unit = 0;
          for (let i = 2; i < 6; i++) {
            const digit = hexValue(bytes[pos + i]);
            if (digit < 0) {
              this.pos = pos + i;
              this.fail();
            }
            unit = unit * 16 + digit;
          }
          text += String.fromCharCode(unit);
          pos += 6;
        } else {
          const replacement = ESCAPED[escape];
          if (replacement === undefined) {
            this.pos = pos + 1;
            this.fail();
          }
          text += replacement;
          pos += 2;
        }
        segmentStart = pos;
        continue;
      }
      if (byte >= 0x80) ascii = false;
      pos++;
    }
    text += this.decodeSegment(segmentStart, pos, ascii);
    this.pos = pos + 1;
    return text;
  }

  private decodeSegment(start: number, end: number, ascii: boolean): string {
    if (start === end) return "";
    const segment = this.bytes.subarray(start, end);
    if (ascii && segment.length <= 256) return String.fromCharCode.apply(null, segment as unknown as number[]);
    return strictDecoder.decode(segment);
  }

  /**
   * Reads a list whose first entry is a number, as far as it holds only
   * numbers: the pixel lists of a project. Answers the finished list as a
   * Float64Array, or, when another kind of entry follows, a plain list of the
   * numbers read so far with the position at that entry.
   */
  private readNumberList(): Float64Array | unknown[] {
    const bytes = this.bytes;
    let scratch = this.scratch;
    let count = 0;
    let pos = this.pos;
    for (;;) {
      if (count === scratch.length) {
        const grown = new Float64Array(scratch.length * 2);
        grown.set(scratch);
        scratch = this.scratch = grown;
      }
      // Plain integers are read here without a call; anything else by readNumber.
      const start = pos;
      let byte = bytes[pos];
      let value = 0;
      while (byte >= DIGIT_0 && byte <= DIGIT_9) {
        value = value * 10 + (byte - DIGIT_0);
        byte = bytes[++pos];
      }
      const digits = pos - start;
      if (digits === 0 || digits > EXACT_DIGITS || (digits > 1 && bytes[start] === DIGIT_0) || byte === DOT || byte === LOWER_E || byte === UPPER_E) {
        this.pos = start;
        value = this.readNumber();
        pos = this.pos;
        byte = bytes[pos];
      }
      scratch[count++] = value;
      if (byte === COMMA) {
        byte = bytes[++pos];
        if (byte >= DIGIT_0 && byte <= DIGIT_9) continue;
        this.pos = pos;
        if (isWhiteSpace(byte)) byte = this.skipWhiteSpace();
        pos = this.pos;
        if (byte === MINUS || (byte >= DIGIT_0 && byte <= DIGIT_9)) continue;
        return Array.from(scratch.subarray(0, count));
      }
      if (byte === CLOSE_BRACKET) {
        this.pos = pos + 1;
        return scratch.slice(0, count);
      }
      this.pos = pos;
      if (!isWhiteSpace(byte)) this.fail();
      byte = this.skipWhiteSpace();
      pos = this.pos;
      if (byte === CLOSE_BRACKET) {
        this.pos = pos + 1;
        return scratch.slice(0, count);
      }
      if (byte !== COMMA) this.fail();
      pos++;
      this.pos = pos;
      byte = this.skipWhiteSpace();
      pos = this.pos;
      if (byte !== MINUS && !(byte >= DIGIT_0 && byte <= DIGIT_9)) return Array.from(scratch.subarray(0, count));
    }
  }

  private readKey(): string {
    if (this.skipWhiteSpace() !== QUOTE) this.fail();
    const key = this.readString();
    if (this.skipWhiteSpace() !== COLON) this.fail();
    this.pos++;
    return key;
  }

  read(): unknown {
    const containers: Container[] = [];
    const keys: string[] = [];
    let value: unknown;
    for (;;) {
      // Read one value; an opened container is pushed and its first entry read next.
      const byte = this.skipWhiteSpace();
      let opened = false;
      if (byte === OPEN_BRACE) {
        this.pos++;
        const object: JsonObject = {};
        if (this.skipWhiteSpace() === CLOSE_BRACE) {
          this.pos++;
          value = object;
        } else {
          containers.push(object);
          keys.push(this.readKey());
          opened = true;
        }
      } else if (byte === OPEN_BRACKET) {
        this.pos++;
        const list: unknown[] = [];
        const next = this.skipWhiteSpace();
        if (next === CLOSE_BRACKET) {
          this.pos++;
          value = list;
        } else if (next === MINUS || (next >= DIGIT_0 && next <= DIGIT_9)) {
          const numbers = this.readNumberList();
          if (numbers instanceof Float64Array) {
            value = numbers;
          } else {
            containers.push(numbers);
            keys.push("");
            opened = true;
          }
        } else {
          containers.push(list);
          keys.push("");
          opened = true;
        }
      } else if (byte === QUOTE) {
        value = this.readString();
      } else if (byte === MINUS || (byte >= DIGIT_0 && byte <= DIGIT_9)) {
        value = this.readNumber();
      } else if (byte === 0x74) {
        value = this.expectLiteral("true", true);
      } else if (byte === 0x66) {
        value = this.expectLiteral("false", false);
      } else if (byte === 0x6e) {
        value = this.expectLiteral("null", null);
      } else {
        this.fail();
      }
      if (opened) continue;

      // Place the finished value in its container, closing containers as they end.
      for (;;) {
        const depth = containers.length;
        if (depth === 0) {
          if (this.skipWhiteSpace() !== -1) this.fail();
          return value;
        }
        const container = containers[depth - 1];
        const separator = this.skipWhiteSpace();
        if (Array.isArray(container)) {
          container.push(value);
          if (separator === COMMA) {
            this.pos++;
            break;
          } else if (separator === CLOSE_BRACKET) {
            this.pos++;
          } else {
            this.fail();
          }
        } else {
          setMember(container, keys[depth - 1], value);
          if (separator === COMMA) {
            this.pos++;
            keys[depth - 1] = this.readKey();
            break;
          }
          if (separator !== CLOSE_BRACE) this.fail();
          this.pos++;
        }
        value = containers.pop();
        keys.pop();
      }
    }
  }
}

/**
 * The JSON value of UTF-8 bytes, as JSON.parse gives it except that a list
 * holding only numbers comes as a Float64Array (see `jsonList`). Raises a
 * SyntaxError, or the decoder's error for invalid UTF-8 in a string.
 */
export function parseJsonBytes(bytes: Uint8Array): unknown {
  return new JsonByteReader(bytes).read();
}

/** A JSON list as a plain array, whichever form the reader gave it; undefined for anything else. */
export function jsonList(value: unknown): unknown[] | undefined {
  if (Array.isArray(value)) return value;
  if (value instanceof Float64Array) return Array.from(value);
  return undefined;
}
