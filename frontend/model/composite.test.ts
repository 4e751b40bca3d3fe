import { describe, expect, it } from "vitest";
import { buildSpritesheet, compositeFrame } from "./composite";
import { createProject, newId, type Project } from "./document";

function singlePixel(pixel: number, layer: Partial<Project["layers"][0]> = {}): Project {
  const doc = createProject(1, 1);
  Object.assign(doc.layers[0], layer);
  doc.frames[0].cels[0][0] = pixel;
  return doc;
}

describe("compositeFrame", () => {
  it.each([
    ["a hidden layer shows nothing", singlePixel(0xff0000ff, { visible: false }), 0],
    ["a layer at opacity 0 shows nothing", singlePixel(0xff0000ff, { opacity: 0 }), 0],
    ["half-opaque red over nothing", singlePixel(0xff0000ff, { opacity: 0.5 }), 0xff000080],
    ["a locked layer still shows", singlePixel(0x00ff00ff, { locked: true }), 0x00ff00ff],
  ])("%s", (_name, doc, expected) => {
    expect(Array.from(compositeFrame(doc, 0))).toEqual([expected]);
  });

  it("blends layers bottom to top with each layer's mode", () => {
    const doc = singlePixel(0x808080ff);
    doc.layers.push({ id: newId(), name: "", visible: true, locked: false, opacity: 1, blendMode: "multiply" });
    doc.frames[0].cels.push(Uint32Array.of(0x808080ff));
    expect(compositeFrame(doc, 0)[0]).toBe(0x404040ff);
  });

  it("rounds a half up in the compositing loop as in blendPixel", () => {
    const doc = singlePixel(0xffffffff);
    doc.layers.push({ id: newId(), name: "", visible: true, locked: false, opacity: 0.5 });
    doc.frames[0].cels.push(Uint32Array.of(0x000000ff));
    expect(compositeFrame(doc, 0)[0]).toBe(0x808080ff);
  });

  it("ignores empty source pixels whatever their colour bits, also in add", () => {
    const doc = singlePixel(0x10203040);
    doc.layers.push({ id: newId(), name: "", visible: true, locked: false, opacity: 1, blendMode: "add" });
    doc.frames[0].cels.push(Uint32Array.of(0x12345600));
    expect(compositeFrame(doc, 0)[0]).toBe(0x10203040);
  });

  it("returns a new array the caller owns", () => {
    const doc = singlePixel(0xff0000ff);
    const image = compositeFrame(doc, 0);
    image[0] = 0;
    expect(doc.frames[0].cels[0][0]).toBe(0xff0000ff);
  });
});

describe("buildSpritesheet", () => {
  function frames(count: number): Project {
    const doc = createProject(16, 16, "hero");
    doc.frames[0].cels[0].fill(1 * 0x100 + 0xff);
    for (let i = 1; i < count; i++) {
      doc.frames.push({ id: newId(), durationMs: 100, cels: [new Uint32Array(256).fill(((i + 1) << 8) | 0xff)] });
    }
    return doc;
  }

  it("lays out 5 frames in 2 columns with the last cell empty", () => {
    const sheet = buildSpritesheet(frames(5), 2);
    expect(sheet).toMatchObject({ name: "hero-spritesheet", width: 32, height: 48 });
    const at = (x: number, y: number) => sheet.pixels[y * 32 + x];
    expect(at(0, 0)).toBe(0x1ff);
    expect(at(31, 15)).toBe(0x2ff);
    expect(at(16, 16)).toBe(0x4ff);
    expect(at(15, 47)).toBe(0x5ff);
    expect(at(16, 32)).toBe(0);
    expect(at(31, 47)).toBe(0);
  });

  it.each([0, 6, 1.5])("refuses %s columns", (columns) => {
    expect(() => buildSpritesheet(frames(5), columns)).toThrow("Invalid columns");
  });

  it("refuses a sheet over the pixel limit", () => {
    const doc = createProject(1024, 1024);
    for (let i = 0; i < 8; i++) doc.frames.push({ id: newId(), durationMs: 100, cels: [new Uint32Array(1)] });
    expect(() => buildSpritesheet(doc, 9)).toThrow("atlasTooLarge");
  });
});
