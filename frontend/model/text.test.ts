import { describe, expect, it } from "vitest";
import { isWellFormedText, normalizeName, toWellFormedText, trimTagName, truncateCodeUnits } from "./text";

const FACE = "\u{1F600}"; // two code units

describe("truncateCodeUnits", () => {
  it.each([
    ["short text unchanged", "abc", 5, "abc"],
    ["cut at the limit", "abcdef", 4, "abcd"],
    ["a pair at the limit stays whole", "ab" + FACE, 4, "ab" + FACE],
    ["a cut inside a pair drops the pair", "abc" + FACE, 4, "abc"],
    ["zero keeps nothing", FACE, 0, ""],
  ])("%s", (_name, text, limit, expected) => {
    expect(truncateCodeUnits(text, limit)).toBe(expected);
  });
});

describe("well-formed text", () => {
  it.each([
    ["pairs are kept", "a" + FACE + "b", "a" + FACE + "b"],
    ["a lone high surrogate becomes U+FFFD", "a\uD800b", "a\uFFFDb"],
    ["a lone low surrogate becomes U+FFFD", "\uDC00", "\uFFFD"],
    ["a high surrogate at the end", "x\uD83D", "x\uFFFD"],
    ["reversed halves are two lone surrogates", "\uDE00\uD83D", "\uFFFD\uFFFD"],
  ])("%s", (_name, text, expected) => {
    expect(toWellFormedText(text)).toBe(expected);
    expect(toWellFormedText(text)).toHaveLength(text.length);
    expect(isWellFormedText(expected)).toBe(true);
  });

  it("normalizeName repairs and cuts", () => {
    expect(normalizeName("\uD800" + FACE, 2)).toBe("\uFFFD");
  });
});

describe("trimTagName", () => {
  it.each([
    ["spaces and tabs", " \twalk\n ", "walk"],
    ["next line U+0085 (Unicode only)", "\u0085walk\u0085", "walk"],
    ["byte-order mark U+FEFF (JavaScript only)", "\uFEFFwalk\uFEFF", "walk"],
    ["ideographic and no-break spaces", "\u3000\u00A0walk\u202F\u205F", "walk"],
    ["line and paragraph separators", "\u2028walk\u2029", "walk"],
    ["inner space stays", " run fast ", "run fast"],
    ["zero-width space is not white space", "\u200Bwalk", "\u200Bwalk"],
    ["only white space", " \u0085\u3000", ""],
  ])("%s", (_name, text, expected) => {
    expect(trimTagName(text)).toBe(expected);
  });
});
