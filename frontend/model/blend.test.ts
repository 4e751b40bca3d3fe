import { describe, expect, it } from "vitest";
import { BLEND_MODES, blendCelInto, blendPixel } from "./blend";
import { seededRandom, randomInt, randomPixel } from "./test-random";

describe("blendPixel", () => {
  it.each([
    ["source over empty keeps colour and alpha", 0x00000000, 0xff000080, 1, "normal", 0xff000080],
    ["127.5 rounds up", 0xffffffff, 0x000000ff, 0.5, "normal", 0x808080ff],
    ["half red over half blue", 0x0000ff80, 0xff000080, 1, "normal", 0xaa0055c0],
    ["half red over half blue, multiply", 0x0000ff80, 0xff000080, 1, "multiply", 0x550055c0],
    ["multiply of greys", 0x808080ff, 0x808080ff, 1, "multiply", 0x404040ff],
    ["screen of greys", 0x808080ff, 0x808080ff, 1, "screen", 0xc0c0c0ff],
    ["add clamps at 255", 0xc8c8c8ff, 0x646464ff, 1, "add", 0xffffffff],
    ["add at half opacity", 0x646464ff, 0x646464ff, 0.5, "add", 0x969696ff],
    ["nothing over nothing is 0", 0x00000000, 0xff0000ff, 0, "normal", 0],
    ["empty source with colour bits over empty", 0x00000000, 0x12345600, 1, "add", 0],
  ])("%s", (_name, destination, source, opacity, mode, expected) => {
    expect(blendPixel(destination, source, opacity, mode)).toBe(expected);
  });

  it("refuses an unknown mode before anything else", () => {
    expect(() => blendPixel(0, 0, 0, "overlay")).toThrow("Invalid blend mode");
  });

  it("offers the modes in panel order", () => {
    expect(BLEND_MODES).toEqual(["normal", "multiply", "screen", "add"]);
  });
});

describe("blendCelInto matches blendPixel bit for bit", () => {
  const opacities = [1, 0, 0.5, 0.35, 1 / 3, 0.999];
  it.each(BLEND_MODES.flatMap((mode) => opacities.map((opacity) => [mode, opacity] as const)))(
    "%s at opacity %s",
    (mode, opacity) => {
      const random = seededRandom(BLEND_MODES.indexOf(mode) * 1000 + Math.round(opacity * 997));
      const count = 20000;
      const target = new Uint32Array(count);
      const source = new Uint32Array(count);
      for (let i = 0; i < count; i++) {
        target[i] = randomPixel(random);
        source[i] = randomPixel(random);
      }
      const expected = target.map((destination, i) =>
        (source[i] & 0xff) === 0 ? destination : blendPixel(destination, source[i], opacity, mode),
      );
      blendCelInto(target, source, opacity, mode);
      expect(target).toEqual(expected);
    },
  );

  it("also at random opacities", () => {
    const random = seededRandom(7);
    for (let round = 0; round < 50; round++) {
      const opacity = random();
      const mode = BLEND_MODES[randomInt(random, 4)];
      const target = Uint32Array.from({ length: 500 }, () => randomPixel(random));
      const source = Uint32Array.from({ length: 500 }, () => randomPixel(random));
      const expected = target.map((d, i) => ((source[i] & 0xff) === 0 ? d : blendPixel(d, source[i], opacity, mode)));
      blendCelInto(target, source, opacity, mode);
      expect(target).toEqual(expected);
    }
  });
});
