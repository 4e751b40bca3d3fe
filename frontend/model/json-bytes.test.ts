import { describe, expect, it } from "vitest";
import { parseJsonBytes } from "./json-bytes";
import { randomInt, seededRandom } from "./test-random";
import { toWellFormedText } from "./text";

const encoder = new TextEncoder();

/** The byte reader's outcome beside JSON.parse's: the same value, or a failure for both. */
function outcome(read: () => unknown): { value: unknown } | { failed: true } {
  try {
    return { value: read() };
  } catch {
    return { failed: true };
  }
}

/** The reader's value with number lists as plain arrays, the form JSON.parse gives. */
function plain(value: unknown): unknown {
  if (value instanceof Float64Array) return Array.from(value);
  if (Array.isArray(value)) return value.map(plain);
  if (typeof value === "object" && value !== null) {
    const copy: Record<string, unknown> = {};
    for (const [key, entry] of Object.entries(value)) {
      Object.defineProperty(copy, key, { value: plain(entry), enumerable: true, writable: true, configurable: true });
    }
    return copy;
  }
  return value;
}

function expectSameAsJsonParse(text: string): void {
  const expected = outcome(() => JSON.parse(text));
  const actual = outcome(() => plain(parseJsonBytes(encoder.encode(text))));
  expect(actual, JSON.stringify(text)).toEqual(expected);
}

describe("parseJsonBytes", () => {
  it.each([
    "0", "-0", "1", "-1", "7.0", "7e0", "1E+2", "1e-7", "0.35", "4294967295", "4294967296", "123456789012345",
    "1234567890123456", "12345678901234567890123", "1e400", "-1e400", "2.5e-324",
    '""', '"a\\"b\\\\c\\/d\\b\\f\\n\\r\\t"', '"\\u00e9\\u20AC\\ud83d\\ude00"', '"\\ud800"', '"é€😀\u2028"',
    "true", "false", "null", "[]", "{}", " \t\r\n[ 1 , 2 ]\n", '[1,"a",2,[3,4],{"b":[5]},-6]',
    '{"a":1,"a":2}', '{"__proto__":{"x":1}}', '{"":0}', "[[[[[[]]]]]]", '[1,2,3,"x"]', "[-1,-2]",
    // refused
    "", " ", "01", "-", "1.", ".5", "1e", "+1", "0x1", "NaN", "Infinity", "tru", "nul", "[1,]", "[,1]", "{,}", '{"a":1,}',
    '{"a" 1}', "{a:1}", "[1 2]", '"abc', '"a\u0001"', '"\\x"', '"\\u12"', '"\\u12G4"', "[1]x", "[1]]", "{}}", "[", "]",
    "\uFEFF[]", "'a'", "[1,\n", '{"a":}', "[-]", "[--1]", "[1.e3]",
  ])("%s reads as JSON.parse reads it", (text) => {
    expectSameAsJsonParse(text);
  });

  it("reads a depth JSON.parse reads, without recursion", () => {
    const depth = 100000;
    const value = parseJsonBytes(encoder.encode("[".repeat(depth) + "]".repeat(depth)));
    let level = 0;
    for (let v = value as unknown[]; v.length > 0; v = v[0] as unknown[]) level++;
    expect(level).toBe(depth - 1);
  });

  it("refuses invalid UTF-8 in strings with the decoder's error and any non-ASCII byte outside them", () => {
    expect(() => parseJsonBytes(Uint8Array.of(0x22, 0xc3, 0x22))).toThrow(TypeError);
    expect(() => parseJsonBytes(Uint8Array.of(0x22, 0xed, 0xa0, 0x80, 0x22))).toThrow(TypeError);
    expect(() => parseJsonBytes(Uint8Array.of(0x5b, 0xc3, 0xa9, 0x5d))).toThrow(SyntaxError);
  });

  it("gives lists of numbers only as Float64Array, mixed lists as arrays", () => {
    expect(parseJsonBytes(encoder.encode("[[1,-0,2.5],[1,\"a\",2],[]]"))).toEqual([Float64Array.of(1, -0, 2.5), [1, "a", 2], []]);
  });

  it("keeps a byte-order mark inside a string", () => {
    expect(parseJsonBytes(encoder.encode('"\uFEFFa"'))).toBe("\uFEFFa");
  });

  function randomString(random: () => number): string {
    const pool = ["a", "Z", " ", '"', "\\", "/", "\n", "\t", "\u0001", "\u007f", "é", "€", "😀", "\u2028", "\uFEFF"];
    return Array.from({ length: randomInt(random, 6) }, () => pool[randomInt(random, pool.length)]).join("");
  }

  function randomNumber(random: () => number): number {
    const pick = randomInt(random, 6);
    if (pick === 0) return randomInt(random, 2 ** 32);
    if (pick === 1) return -randomInt(random, 1000);
    if (pick === 2) return random();
    if (pick === 3) return random() * 1e300;
    if (pick === 4) return 2 ** 53 + randomInt(random, 1000);
    return randomInt(random, 10);
  }

  function randomValue(random: () => number, depth: number): unknown {
    const pick = randomInt(random, depth > 3 ? 4 : 7);
    if (pick === 0) return randomNumber(random);
    if (pick === 1) return randomString(random);
    if (pick === 2) return [true, false, null][randomInt(random, 3)];
    if (pick === 3) return Array.from({ length: randomInt(random, 8) }, () => randomNumber(random));
    if (pick === 4) return Array.from({ length: randomInt(random, 4) }, () => randomValue(random, depth + 1));
    const object: Record<string, unknown> = {};
    for (let i = randomInt(random, 4); i > 0; i--) object[randomString(random)] = randomValue(random, depth + 1);
    return object;
  }

  function spaced(text: string, random: () => number): string {
    // White space between tokens: after every structural character outside strings.
    let out = "";
    let inString = false;
    for (let i = 0; i < text.length; i++) {
      const c = text[i];
      out += c;
      if (inString) {
        if (c === "\\") out += text[++i];
        else if (c === '"') inString = false;
        continue;
      }
      if (c === '"') inString = true;
      else if ("[]{},:".includes(c) && random() < 0.3) out += [" ", "\n", "\t", "\r"][randomInt(random, 4)];
    }
    return out;
  }

  it("agrees with JSON.parse on random values, spaced and compact", () => {
    const random = seededRandom(11);
    for (let round = 0; round < 2000; round++) {
      const text = JSON.stringify(randomValue(random, 0));
      expectSameAsJsonParse(text);
      expectSameAsJsonParse(spaced(text, random));
    }
  });

  it("agrees with JSON.parse on random one-character damage", () => {
    const random = seededRandom(12);
    const pool = '[]{},:"\\-+.eE0123456789 tfnul\u0001';
    for (let round = 0; round < 5000; round++) {
      const text = JSON.stringify(randomValue(random, 0));
      const at = randomInt(random, text.length + 1);
      const insert = pool[randomInt(random, pool.length)];
      const kind = randomInt(random, 3);
      const damaged =
        kind === 0 ? text.slice(0, at) + text.slice(at + 1) : kind === 1 ? text.slice(0, at) + insert + text.slice(at) : text.slice(0, at) + insert + text.slice(at + 1);
      // Damage may split a surrogate pair, which no UTF-8 text can hold.
      expectSameAsJsonParse(toWellFormedText(damaged));
    }
  });
});
