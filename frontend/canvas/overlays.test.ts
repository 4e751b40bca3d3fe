import { describe, expect, it } from "vitest";
import { blendPixel } from "../model/blend";
import { testEngine } from "../model/engine-fixtures";
import {
  DEFAULT_ONION,
  TOOL_CURSORS,
  badgePosition,
  compositeOnion,
  isValidOnionSettings,
  onionFrames,
  outlineResolution,
  sampleColor,
  type OnionLayer,
} from "./overlays";

const onion = (previous: number, next: number, opacity = 25, style = "tinted") => ({ previous, next, opacity, style }) as never;

describe("sampleColor", () => {
  const engine = testEngine(1, 2, 4, 4);
  engine.document.frames[0].cels[0][1] = 0xff0000ff;
  engine.document.frames[0].cels[1][1] = 0x00ff0080;
  it.each([
    [-1, 0, "merged", 0],
    [4, 0, "merged", 0],
    [1, 0, "layer", 0xff0000ff],
    [1, 0, "merged", blendPixel(0xff0000ff, 0x00ff0080)],
    [0.5, 0, "merged", 0],
  ] as const)("(%f, %i) from %s", (x, y, source, expected) => expect(sampleColor(engine, x, y, source)).toBe(expected));
});

describe("onion settings validity", () => {
  it.each([
    [onion(0, 0), false],
    [onion(0, 1), true],
    [onion(3, 3, 80), true],
    [onion(4, 0), false],
    [onion(1, 0, 0), false],
    [onion(1, 0, 81), false],
    [onion(1, 0, 2.5), false],
    [onion(1, 0, 25, "faded"), false],
    [null, false],
  ])("%o is %s", (value, valid) => expect(isValidOnionSettings(value)).toBe(valid));
});

describe("onionFrames", () => {
  it.each([
    [5, 10, onion(2, 0, 40), [[3, "previous", 0.2], [4, "previous", 0.4]]],
    [0, 10, onion(2, 0, 40), []],
    [1, 10, onion(3, 0, 30), [[0, "previous", 0.3]]],
    [9, 10, onion(0, 2, 30), []],
    [4, 10, onion(3, 2, 30), [[1, "previous", 0.1], [2, "previous", 0.15], [3, "previous", 0.3], [6, "next", 0.15], [5, "next", 0.3]]],
  ] as const)("frame %i of %i", (index, count, settings, expected) => {
    const frames = onionFrames(index, count, settings).map((f) => [f.index, f.kind, Number(f.opacity.toFixed(6))]);
    expect(frames).toEqual(expected);
  });

  it.each([
    [0, 0, DEFAULT_ONION],
    [3, 3, DEFAULT_ONION],
    [0, 129, DEFAULT_ONION],
    [0, 2, onion(0, 0)],
  ])("refuses index %i of %i", (index, count, settings) => expect(() => onionFrames(index, count, settings as never)).toThrow("onionInvalid"));
});

describe("compositeOnion", () => {
  const layer = (pixels: number[], kind: "previous" | "next", opacity: number): OnionLayer => ({
    index: 0, kind, opacity, pixels: Uint32Array.from(pixels),
  });

  it("answers the base itself without layers", () => {
    const base = new Uint32Array(4);
    expect(compositeOnion(base, [], "tinted")).toBe(base);
  });

  it("tints an earlier red pixel cyan under the frame, keeps it red in the original style", () => {
    const base = Uint32Array.from([0, 0x0000ffff]);
    const earlier = layer([0xff0000ff, 0xff0000ff], "previous", 0.5);
    const tinted = compositeOnion(base, [earlier], "tinted");
    expect(tinted[0]).toBe(blendPixel(0, 0x70d9d5ff, 0.5));
    expect(tinted[1]).toBe(0x0000ffff);
    expect(compositeOnion(base, [earlier], "original")[0]).toBe(blendPixel(0, 0xff0000ff, 0.5));
    expect(compositeOnion(base, [layer([0xff000080, 0], "next", 0.5)], "tinted")[0]).toBe(blendPixel(0, 0xed8faa80, 0.5));
  });

  it.each([
    ["opacity 0.81", [layer([0, 0], "previous", 0.81)], "tinted", 2],
    ["opacity 0", [layer([0, 0], "previous", 0)], "tinted", 2],
    ["length mismatch", [layer([0], "previous", 0.2)], "tinted", 2],
    ["bad style", [], "sepia", 2],
    ["empty base", [], "tinted", 0],
    ["seven layers", Array.from({ length: 7 }, () => layer([0, 0], "next", 0.1)), "tinted", 2],
  ] as const)("refuses %s", (_name, layers, style, length) =>
    expect(() => compositeOnion(new Uint32Array(length), layers as never, style as never)).toThrow("onionInvalid"));
});

describe("cursors, outline resolution and badge position", () => {
  it("gives image cursors with hot spots and crosshair fallbacks", () => {
    expect(TOOL_CURSORS.pencil).toMatch(/^url\("data:image\/svg\+xml,.*"\) 3 17, crosshair$/);
    expect(TOOL_CURSORS.fill).toMatch(/ 7 10, crosshair$/);
    expect(TOOL_CURSORS.select).toBe("crosshair");
    expect(TOOL_CURSORS.move).toBe("move");
  });

  it.each([
    [300, 20, 6],
    [4, 4, 8],
    [1024, 1024, 2],
    [4096, 1, 1],
  ])("a %ix%i selection at %i device pixels per pixel", (w, h, n) => expect(outlineResolution(w, h)).toBe(n));

  const viewport = { left: 100, top: 100, right: 900, bottom: 700 };
  it.each([
    ["right of and above", 400, 400, { left: 414, top: 367 }],
    ["flips left near the right edge", 880, 400, { left: 851, top: 367 }],
    ["flips below near the top", 400, 120, { left: 414, top: 132 }],
    ["stays inside at the corner", 895, 695, { left: 866, top: 662 }],
  ])("%s", (_name, x, y, expected) => expect(badgePosition(x, y, viewport, 1280, 860)).toEqual(expected));
});

describe("selectionMaskImage", () => {
  it("tints selected pixels and draws one-pixel edges towards unselected ones", async () => {
    const { selectionMaskImage } = await import("./SelectionOutline");
    // Two selected pixels side by side in a 3x1 box, at 3 device pixels each.
    const image = selectionMaskImage({ x: 0, y: 0, width: 3, height: 1, mask: Uint8Array.from([1, 1, 0]) }, 3);
    const bytes = new Uint8Array(image.buffer);
    const at = (x: number, y: number) => Array.from(bytes.subarray((y * 9 + x) * 4, (y * 9 + x) * 4 + 4));
    const edge = [0xb9, 0xff, 0xf2, 0xff];
    const fill = [0x70, 0xd9, 0xd5, 0x33];
    expect(at(0, 1)).toEqual(edge); // left side of the box
    expect(at(1, 0)).toEqual(edge); // top
    expect(at(1, 1)).toEqual(fill); // inside
    expect(at(2, 1)).toEqual(fill); // no edge between the two selected pixels
    expect(at(3, 1)).toEqual(fill);
    expect(at(5, 1)).toEqual(edge); // right side, next to the unselected pixel
    expect(at(7, 1)).toEqual([0, 0, 0, 0]);
  });
});
