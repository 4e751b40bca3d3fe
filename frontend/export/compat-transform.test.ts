import { describe, expect, it } from "vitest";
import { createProject, type Project } from "../model/document";
import { parseProject } from "../model/project-format";
import {
  allBlendNormal,
  encodeCompatExport,
  hasPartialAlpha,
  transformForCompatExport,
  validateCompatExport,
  type CompatExportOptions,
} from "./compat-transform";

const options: CompatExportOptions = { piskelMode: "layers", piskelFps: 12, zipSplitLayers: false, zipUseLayerNames: false, zipPrefix: "sprite_" };

/** Two layers (bottom opaque red, top half-transparent blue at 50 %), two frames, one tag. */
function project(): Project {
  const doc = createProject(2, 1, "Hero");
  doc.layers.push({ id: "top", name: "Top", visible: true, locked: true, opacity: 0.5 });
  doc.frames[0].cels = [new Uint32Array([0xff0000ff, 0]), new Uint32Array([0x0000ff80, 0x0000ffff])];
  doc.frames.push({ id: "f1", durationMs: 250, cels: [new Uint32Array(2), new Uint32Array([0x00ff0001, 0])] });
  doc.tags = [{ id: "t", name: "walk", frameIds: ["f1"] }];
  return doc;
}

describe("validateCompatExport", () => {
  it.each([
    ["fps 0.1", { piskelFps: 0.1 }, null],
    ["fps 100", { piskelFps: 100 }, null],
    ["fps 0.09999", { piskelFps: 0.09999 }, "compatExportInvalid"],
    ["fps 100.0001", { piskelFps: 100.0001 }, "compatExportInvalid"],
    ["fps NaN", { piskelFps: NaN }, "compatExportInvalid"],
    ["an unknown mode", { piskelMode: "merge" }, "compatExportInvalid"],
  ])("piskel with %s", (_label, change, error) => {
    const run = () => validateCompatExport(project(), "piskel", [], { ...options, ...change } as CompatExportOptions, 99);
    if (error) expect(run).toThrow(error);
    else expect(run).not.toThrow();
  });

  it("refuses layers mode with blend modes, but not flatten", () => {
    const doc = project();
    doc.layers[1].blendMode = "multiply";
    expect(allBlendNormal(doc)).toBe(false);
    expect(() => validateCompatExport(doc, "piskel", [], options, 1)).toThrow("piskelBlendUnsupported");
    expect(() => validateCompatExport(doc, "piskel", [], { ...options, piskelMode: "flatten" }, 1)).not.toThrow();
  });

  it.each([
    ["no position", [], 1, {}, "compatExportInvalid"],
    ["255 positions", new Array(255).fill(0), 1, {}, "compatExportInvalid"],
    ["an index past the frames", [2], 1, {}, "compatExportInvalid"],
    ["a fractional index", [0.5], 1, {}, "compatExportInvalid"],
    ["scale 9", [0], 9, {}, "compatExportInvalid"],
    ["a prefix of 81 characters", [0], 1, { zipPrefix: "x".repeat(81) }, "compatExportInvalid"],
    ["254 positions", new Array(254).fill(1), 1, {}, null],
  ])("zip with %s", (_label, indices, scale, change, error) => {
    const run = () => validateCompatExport(project(), "zip", indices as number[], { ...options, ...change }, scale as number);
    if (error) expect(run).toThrow(error as string);
    else expect(run).not.toThrow();
  });

  it("budgets output pixels, counting layers only when splitting", () => {
    const big = createProject(1024, 1024, "Big");
    big.layers.push({ id: "b", name: "", visible: true, locked: false, opacity: 1 });
    big.frames[0].cels.push(new Uint32Array(1024 * 1024));
    expect(() => validateCompatExport(big, "zip", new Array(8).fill(0), options, 1)).not.toThrow();
    expect(() => validateCompatExport(big, "zip", new Array(9).fill(0), options, 1)).toThrow("compatExportLimit");
    expect(() => validateCompatExport(big, "zip", new Array(5).fill(0), { ...options, zipSplitLayers: true }, 1)).toThrow("compatExportLimit");
  });
});

describe("hasPartialAlpha", () => {
  it("looks at every layer's pixels, and at visible opacity when flattening", () => {
    const doc = createProject(1, 1, "a");
    expect(hasPartialAlpha(doc, "layers")).toBe(false);
    doc.layers[0].opacity = 0.5;
    expect(hasPartialAlpha(doc, "layers")).toBe(false);
    expect(hasPartialAlpha(doc, "flatten")).toBe(true);
    doc.layers[0].visible = false;
    expect(hasPartialAlpha(doc, "flatten")).toBe(false);
    doc.frames[0].cels[0][0] = 0x12345680;
    expect(hasPartialAlpha(doc, "layers")).toBe(true);
    expect(hasPartialAlpha(doc, "flatten")).toBe(false);
  });
});

describe("transformForCompatExport", () => {
  it("keeps the document for piskel layers", () => {
    const doc = project();
    expect(transformForCompatExport(doc, "piskel", options)).toBe(doc);
  });

  it("flattens visible layers into one composite layer without tags", () => {
    const doc = project();
    const flat = transformForCompatExport(doc, "zip", options);
    expect(flat.tags).toBeUndefined();
    expect(flat.layers).toEqual([{ id: "composite", name: "Composite", visible: true, locked: false, opacity: 1, blendMode: "normal" }]);
    expect(flat.frames.map((frame) => [frame.id, frame.durationMs])).toEqual([[doc.frames[0].id, 100], ["f1", 250]]);
    expect(flat.frames[0].cels[0][1] >>> 0).toBe(0x0000ff80);
  });

  it("makes split layers plain with their opacity in the alpha, hidden ones empty", () => {
    const doc = project();
    doc.layers[0].visible = false;
    const split = transformForCompatExport(doc, "zip", { ...options, zipSplitLayers: true });
    expect(split.layers.map((layer) => [layer.name, layer.visible, layer.locked, layer.opacity, layer.blendMode])).toEqual([
      ["", true, false, 1, "normal"],
      ["Top", true, false, 1, "normal"],
    ]);
    expect(Array.from(split.frames[0].cels[0])).toEqual([0, 0]);
    expect(Array.from(split.frames[0].cels[1])).toEqual([0x0000ff40, 0x0000ff80]);
    // Alpha 1 at half opacity rounds half up, back to 1.
    expect(split.frames[1].cels[1][0] >>> 0).toBe(0x00ff0001);
  });

  it("encodes a project text the page's reader takes back", () => {
    const text = new TextDecoder().decode(encodeCompatExport(project(), "zip", { ...options, zipSplitLayers: true }));
    const back = parseProject(text);
    expect(back.layers).toHaveLength(2);
    expect(back.tags ?? []).toEqual([]);
  });
});
