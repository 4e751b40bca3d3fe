import { describe, expect, it } from "vitest";
import { appendPaletteColors, gradientColors, hsvToRgb, rgbToHsv, rgbTripleToHex, sortPalette } from "./palette-colors";

describe("colour conversions", () => {
  it.each([
    [[255, 0, 0], 0, 1, 1],
    [[0, 255, 0], 120, 1, 1],
    [[0, 0, 255], 240, 1, 1],
    [[255, 0, 255], 300, 1, 1],
    [[128, 128, 128], 0, 0, 128 / 255],
    [[0, 0, 0], 0, 0, 0],
  ])("rgbToHsv(%j) is hue %d, saturation %d, value %d", (rgb, hue, saturation, value) => {
    const hsv = rgbToHsv(rgb[0], rgb[1], rgb[2]);
    expect(hsv.hue).toBeCloseTo(hue);
    expect(hsv.saturation).toBeCloseTo(saturation);
    expect(hsv.value).toBeCloseTo(value);
  });

  it("takes red first, then green, for a shared maximum", () => {
    expect(rgbToHsv(255, 255, 0).hue).toBeCloseTo(60);
    expect(rgbToHsv(0, 255, 255).hue).toBeCloseTo(180);
  });

  it("converts back, for negative and over-full hues too", () => {
    expect(rgbTripleToHex(hsvToRgb(300, 1, 1))).toBe("#ff00ff");
    expect(rgbTripleToHex(hsvToRgb(-60, 1, 1))).toBe("#ff00ff");
    expect(rgbTripleToHex(hsvToRgb(480, 1, 1))).toBe("#00ff00");
  });

  it("clamps and rounds halves upwards", () => {
    expect(rgbTripleToHex([127.5, -3, 300])).toBe("#8000ff");
    expect(rgbTripleToHex([127.49, 0.5, 254.5])).toBe("#7f01ff");
  });
});

describe("gradientColors", () => {
  it("runs from black to white in 3 RGB steps through #808080", () => {
    expect(gradientColors("#000000", "#ffffff", 3)).toEqual(["#000000", "#808080", "#ffffff"]);
  });

  it("keeps the end colours exactly, lower-cased, and gives exactly two for 2 steps", () => {
    expect(gradientColors("#AB0000", "#00CD00", 2, "hsv")).toEqual(["#ab0000", "#00cd00"]);
    expect(gradientColors("#AB0000", "#00CD00", 5)).toHaveLength(5);
  });

  it("goes from red to blue in HSV the short way, through magenta", () => {
    const ramp = gradientColors("#ff0000", "#0000ff", 3, "hsv");
    expect(ramp).toEqual(["#ff0000", "#ff00ff", "#0000ff"]);
    for (const color of gradientColors("#ff0000", "#0000ff", 9, "hsv")) {
      // Never through green.
      expect(Number.parseInt(color.slice(3, 5), 16)).toBe(0);
    }
  });

  it("keeps the saturated colour's hue all the way from a grey", () => {
    const ramp = gradientColors("#808080", "#0000ff", 5, "hsv");
    for (const color of ramp.slice(1)) {
      const r = Number.parseInt(color.slice(1, 3), 16);
      const g = Number.parseInt(color.slice(3, 5), 16);
      const b = Number.parseInt(color.slice(5, 7), 16);
      expect(r).toBe(g);
      expect(b).toBeGreaterThanOrEqual(r);
    }
  });

  it.each([
    [257, "rgb"],
    [2.5, "rgb"],
    [1, "rgb"],
    [8, "lab"],
  ])("refuses %s steps in %s", (steps, space) => {
    expect(() => gradientColors("#000000", "#ffffff", steps, space as "rgb")).toThrow("Invalid gradient");
  });

  it("refuses invalid colours", () => {
    expect(() => gradientColors("#00000", "#ffffff", 3)).toThrow("Invalid palette color");
  });
});

describe("appendPaletteColors", () => {
  it("appends new colours once each, in first-seen order, lower case", () => {
    expect(appendPaletteColors(["#000000", "#FFFFFF"], ["#ffffff", "#123456", "#123456", "#ABCDEF"])).toEqual([
      "#000000",
      "#ffffff",
      "#123456",
      "#abcdef",
    ]);
  });

  it("fails for an empty list or a result above 256 colours", () => {
    const many = Array.from({ length: 250 }, (_, i) => "#0000" + i.toString(16).padStart(2, "0"));
    const eight = Array.from({ length: 8 }, (_, i) => "#ff00" + i.toString(16).padStart(2, "0"));
    expect(() => appendPaletteColors(many, eight)).toThrow("Gradient palette capacity exceeded");
    expect(appendPaletteColors(many, eight.slice(0, 6))).toHaveLength(256);
    expect(() => appendPaletteColors([], ["#000000"])).toThrow("Gradient palette capacity exceeded");
    expect(() => appendPaletteColors(["#000000"], [])).toThrow("Gradient palette capacity exceeded");
  });
});

describe("sortPalette", () => {
  it("puts greys after every hue ascending and first descending, keeping their order", () => {
    const colors = ["#808080", "#0000ff", "#202020", "#ff0000", "#00ff00"];
    expect(sortPalette(colors, "hue")).toEqual(["#ff0000", "#00ff00", "#0000ff", "#808080", "#202020"]);
    expect(sortPalette(colors, "hue", true)).toEqual(["#808080", "#202020", "#0000ff", "#00ff00", "#ff0000"]);
  });

  it("orders by luminance: black, blue, red, green, white", () => {
    expect(sortPalette(["#ffffff", "#00ff00", "#ff0000", "#0000ff", "#000000"], "luminance")).toEqual([
      "#000000",
      "#0000ff",
      "#ff0000",
      "#00ff00",
      "#ffffff",
    ]);
  });

  it("gives black and white saturation 0, before any colour, in their previous order", () => {
    expect(sortPalette(["#ff0000", "#FFFFFF", "#808040", "#000000"], "saturation")).toEqual(["#ffffff", "#000000", "#808040", "#ff0000"]);
  });

  it.each<[string, unknown[], unknown, unknown]>([
    ["an unknown key", ["#000000"], "value", false],
    ["a flag that is not a boolean", ["#000000"], "hue", 1],
    ["no colours", [], "hue", false],
    ["257 colours", Array.from({ length: 257 }, (_, i) => "#" + i.toString(16).padStart(6, "0")), "hue", false],
  ])("refuses %s", (_, colors, key, descending) => {
    expect(() => sortPalette(colors as string[], key as "hue", descending as boolean)).toThrow("Invalid palette sort");
  });

  it("refuses colours that repeat after lower-casing", () => {
    expect(() => sortPalette(["#ABCDEF", "#abcdef"], "hue")).toThrow("Duplicate palette colors");
  });
});
