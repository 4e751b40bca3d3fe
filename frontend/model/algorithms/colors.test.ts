import { describe, expect, it } from "vitest";
import { colorIndices, parseReplacementColor, withRgb } from "./colors";

describe("parseReplacementColor", () => {
  it.each([["#a9E675", 0xa9e675], ["#000000", 0]])("reads %s", (hex, rgb) => expect(parseReplacementColor(hex)).toBe(rgb));
  it.each(["a9e675", "#a9e67", "#a9e6755", "#g9e675", 0xa9e675])('refuses %s with "Invalid replacement color"', (hex) => {
    expect(() => parseReplacementColor(hex)).toThrow(new Error("Invalid replacement color"));
  });
});

describe("colorIndices", () => {
  // Same red, green and blue at several alphas; alpha 0 never matches.
  const cel = Uint32Array.from([0x11223344, 0x112233ff, 0x11223300, 0x112234ff, 0x11223301, 0x112233ff]);
  it("finds every visible pixel of the colour whatever its alpha", () => {
    expect(Array.from(colorIndices(cel, 3, 0x112233, null))).toEqual([0, 1, 4, 5]);
  });
  it("keeps to the selection", () => {
    const selection = { x: 1, y: 0, width: 2, height: 2, mask: Uint8Array.from([1, 0, 1, 1]) };
    expect(Array.from(colorIndices(cel, 3, 0x112233, selection))).toEqual([1, 4, 5]);
  });
  it("replaces the colour and keeps the alpha", () => {
    expect(withRgb(0x11223344, 0xaabbcc)).toBe(0xaabbcc44);
  });
});
