import { beforeEach, describe, expect, it } from "vitest";
import { createToolStore, samePixel, type ToolStore } from "./tool-store";

type Store = ReturnType<typeof createToolStore>;

let store: Store;
const s = (): ToolStore => store.getState();

beforeEach(() => {
  store = createToolStore();
});

describe("tool store setters refuse values outside their sets", () => {
  it.each([
    ["setBrushSize 33", (t: ToolStore) => t.setBrushSize(33), "brushSize", 1],
    ["setBrushSize 0", (t: ToolStore) => t.setBrushSize(0), "brushSize", 1],
    ["setBrushSize 1.5", (t: ToolStore) => t.setBrushSize(1.5), "brushSize", 1],
    ["setBrushSize 32", (t: ToolStore) => t.setBrushSize(32), "brushSize", 32],
    ["setBrushOpacity 101", (t: ToolStore) => t.setBrushOpacity(101), "brushOpacity", 100],
    ["setBrushOpacity 0", (t: ToolStore) => t.setBrushOpacity(0), "brushOpacity", 0],
    ["setToneStrength 20", (t: ToolStore) => t.setToneStrength(20), "toneStrength", 10],
    ["setToneStrength 50", (t: ToolStore) => t.setToneStrength(50), "toneStrength", 50],
    ["setBrushTip hex", (t: ToolStore) => t.setBrushTip("hex"), "brushTip", "square"],
    ["setFillMode all", (t: ToolStore) => t.setFillMode("all"), "fillMode", "contiguous"],
    ["setDither noise", (t: ToolStore) => t.setDither("noise"), "dither", "off"],
    ["setSampleSource frame", (t: ToolStore) => t.setSampleSource("frame"), "sampleSource", "merged"],
    ["setPencilMode blur", (t: ToolStore) => t.setPencilMode("blur"), "pencilMode", "paint"],
    ["setActiveColorAlpha 256", (t: ToolStore) => t.setActiveColorAlpha(256), "colorAlpha", 255],
    ["setActiveColorAlpha 0.5", (t: ToolStore) => t.setActiveColorAlpha(0.5), "colorAlpha", 255],
  ] as const)("%s", (_name, act, key, expected) => {
    act(s());
    expect(s()[key]).toBe(expected);
  });

  it("ignores a canvas scope with layers 'all'", () => {
    s().setCanvasScope({ frames: "all", layers: "all" as never });
    expect(s().canvasScope).toEqual({ frames: "current", layers: "current" });
    s().setCanvasScope({ frames: "selected", layers: "editable" });
    expect(s().canvasScope).toEqual({ frames: "selected", layers: "editable" });
  });
});

describe("colours", () => {
  it("alpha 0 on the secondary slot makes it transparent", () => {
    s().setSecondaryColor("#102030");
    s().setActiveColorSlot("secondary");
    s().setActiveColorAlpha(0);
    expect([s().secondaryAlpha, s().colorAlpha]).toEqual([0, 255]);
  });

  it("resetColors gives black and transparent black", () => {
    s().resetColors();
    expect(s()).toMatchObject({ color: "#000000", colorAlpha: 255, secondaryColor: "#000000", secondaryAlpha: 0, activeColorSlot: "primary" });
  });

  it("swap twice is the identity and keeps the active slot", () => {
    s().setActiveColorSlot("secondary");
    s().setActiveColorAlpha(77);
    const before = { ...s() };
    s().swapColors();
    expect([s().color, s().colorAlpha, s().secondaryColor, s().secondaryAlpha]).toEqual([before.secondaryColor, 77, before.color, 255]);
    s().swapColors();
    expect([s().color, s().colorAlpha, s().secondaryColor, s().secondaryAlpha, s().activeColorSlot]).toEqual([
      before.color, before.colorAlpha, before.secondaryColor, before.secondaryAlpha, "secondary",
    ]);
  });

  it("a sampled colour sets the slot, its colour and its alpha", () => {
    s().setSampledColor(0x11223380, "secondary");
    expect(s()).toMatchObject({ activeColorSlot: "secondary", secondaryColor: "#112233", secondaryAlpha: 0x80 });
  });
});

describe("dither coupling", () => {
  it.each([
    ["eraser turns two-colour off", (t: ToolStore) => t.setTool("eraser"), "off"],
    ["pencil in paint mode keeps it", (t: ToolStore) => t.setTool("pencil"), "twoColor"],
    ["darken turns it off", (t: ToolStore) => t.setPencilMode("darken"), "off"],
    ["line keeps it", (t: ToolStore) => t.setTool("line"), "twoColor"],
  ] as const)("%s", (_name, act, dither) => {
    s().setDither("twoColor");
    act(s());
    expect(s().dither).toBe(dither);
  });

  it("a toning pencil chosen as tool drops two-colour", () => {
    s().setTool("line");
    s().setPencilMode("lighten");
    s().setDither("twoColor");
    expect(s().dither).toBe("twoColor");
    s().setTool("pencil");
    expect(s().dither).toBe("off");
  });
});

describe("zoom through the store", () => {
  it("setZoom(100) clamps to 64", () => {
    s().setZoom(100);
    expect(s().zoom).toBe(64);
  });

  it("setZoom(12) from 6 with panX 10 doubles the pan", () => {
    s().setView({ zoom: 6, panX: 10, panY: -4 });
    s().setZoom(12);
    expect([s().zoom, s().panX, s().panY]).toEqual([12, 20, -8]);
  });

  it("requestFit counts up", () => {
    s().requestFit();
    s().requestFit();
    expect(s().fitRequest).toBe(2);
  });
});

describe("samePixel", () => {
  it.each([
    [0x00000000, 0xffffff00, true],
    [0x000000ff, 0x00000001, false],
    [0x12345678, 0x12345678, true],
  ])("%i vs %i", (a, b, same) => expect(samePixel(a, b)).toBe(same));
});
