import { describe, expect, it } from "vitest";
import { createProject, type Project } from "../model/document";
import {
  exportCheck,
  exportFrames,
  exportSize,
  exportWarnings,
  initialExportSettings,
  withDirection,
  withScope,
  type ExportSettings,
} from "./export-choices";

function project(width: number, height: number, frames: number): Project {
  const doc = createProject(width, height, "Hero");
  doc.frames = Array.from({ length: frames }, (_, i) => ({ id: `f${i}`, durationMs: 100, cels: [new Uint32Array(width * height)] }));
  return doc;
}

function withTag(doc: Project, frameIds: string[], direction?: "pingpong" | "reverse"): Project {
  doc.tags = [{ id: "t", name: "walk", frameIds, ...(direction ? { direction } : {}) }];
  return doc;
}

const settingsFor = (doc: Project, patch: Partial<ExportSettings>) => ({ ...initialExportSettings(doc, null), ...patch });

describe("initialExportSettings", () => {
  it("opens on the active tag with its direction and a square of columns", () => {
    const doc = withTag(project(4, 4, 6), ["f1", "f2", "f3"], "pingpong");
    const settings = initialExportSettings(doc, "t");
    expect(settings).toMatchObject({ format: "current", scope: "tag:t", direction: "pingpong", columns: 2, scale: 1, padding: 0, spacing: 0 });
    expect(exportFrames(doc, [], { ...settings, format: "gif" })).toEqual([1, 2, 3, 2]);
    expect(initialExportSettings(doc, null)).toMatchObject({ scope: "all", direction: "forward", columns: 3, piskelMode: "layers", piskelFps: 10 });
  });

  it("starts the exchange project flattened when a layer blends otherwise, and at the first frame's rate", () => {
    const doc = project(1, 1, 1);
    doc.layers[0].blendMode = "screen";
    doc.frames[0].durationMs = 30;
    expect(initialExportSettings(doc, null)).toMatchObject({ piskelMode: "flatten", piskelFps: 33.333333 });
  });
});

describe("scope and direction changes", () => {
  it("take the tag's direction and shrink the columns", () => {
    const doc = withTag(project(1, 1, 9), ["f0", "f1"], "reverse");
    const start = settingsFor(doc, { format: "atlas", columns: 3 });
    const tagged = withScope(start, doc, [], "tag:t");
    expect(tagged).toMatchObject({ direction: "reverse", columns: 2 });
    expect(exportFrames(doc, [], tagged)).toEqual([1, 0]);
    expect(withScope(tagged, doc, [], "all")).toMatchObject({ direction: "forward", columns: 2 });
    const pingpong = withDirection({ ...start, scope: "selected" }, doc, [0, 4, 8], "pingpong");
    expect(exportFrames(doc, [0, 4, 8], pingpong)).toEqual([0, 4, 8, 4]);
    expect(pingpong.columns).toBe(3);
  });
});

describe("exportCheck", () => {
  it.each([
    ["sheet", [], "atlasInvalid"],
    ["atlas", [], "atlasInvalid"],
    ["zip", [], "compatExportInvalid"],
    // These two refuse at export time, not in the dialog.
    ["c", [], null],
    ["gif", [], null],
    // These never take the scope.
    ["current", [0, 1, 2], null],
    ["vintra", [0, 1, 2], null],
    ["piskel", [0, 1, 2], null],
  ] as const)("an empty selection as %s exports %j and gives %s", (format, expectedFrames, expected) => {
    const doc = project(2, 2, 3);
    const settings = withScope(settingsFor(doc, { format }), doc, [], "selected");
    const frames = exportFrames(doc, [], settings);
    expect(frames).toEqual(expectedFrames);
    expect(exportCheck(doc, frames, settings)).toBe(expected);
  });

  it("keeps each format within its limits", () => {
    const big = project(1024, 1024, 5);
    const five = [0, 1, 2, 3, 4];
    expect(exportCheck(big, five, settingsFor(big, { format: "gif" }))).toBe("animationExportTooLarge");
    expect(exportCheck(big, five, settingsFor(big, { format: "c" }))).toBe("cExportLimit");
    expect(exportCheck(big, five.slice(0, 4), settingsFor(big, { format: "gif" }))).toBeNull();
    expect(exportCheck(big, five.slice(0, 4), settingsFor(big, { format: "c" }))).toBeNull();
    expect(exportCheck(big, [0], settingsFor(big, { format: "atlas", columns: 1, scale: 3 }))).toBe("atlasTooLarge");
    expect(exportCheck(big, [0], settingsFor(big, { format: "sheet", columns: 2 }))).toBe("atlasInvalid");
    expect(exportCheck(big, five, settingsFor(big, { format: "zip", scale: 1 }))).toBeNull();
    expect(exportCheck(big, [...five, ...five], settingsFor(big, { format: "zip", scale: 1 }))).toBe("compatExportLimit");
    expect(exportCheck(big, five, settingsFor(big, { format: "zip", scale: Number.NaN }))).toBe("compatExportInvalid");
    expect(exportCheck(big, five, settingsFor(big, { format: "piskel", piskelFps: Number.NaN }))).toBe("compatExportInvalid");
    expect(exportCheck(big, five, settingsFor(big, { format: "vintra" }))).toBeNull();
  });
});

describe("exportSize", () => {
  it("shows each format's output, or the document's size while a sheet or ZIP fails", () => {
    const doc = project(16, 8, 5);
    const frames = [0, 1, 2, 3, 4];
    const sheet = settingsFor(doc, { format: "sheet", columns: 2 });
    expect(exportSize(doc, frames, sheet, null)).toEqual({ width: 32, height: 24 });
    expect(exportSize(doc, frames, sheet, "atlasInvalid")).toEqual({ width: 16, height: 8 });
    expect(exportSize(doc, frames, settingsFor(doc, { format: "zip", scale: 8 }), null)).toEqual({ width: 128, height: 64 });
    expect(exportSize(doc, frames, settingsFor(doc, { format: "atlas", columns: 3, padding: 2, spacing: 1 }), null)).toEqual({ width: 54, height: 21 });
    expect(exportSize(doc, frames, settingsFor(doc, { format: "atlas", columns: 0 }), "atlasInvalid")).toBeNull();
    expect(exportSize(doc, frames, settingsFor(doc, { format: "gif" }), null)).toEqual({ width: 16, height: 8 });
  });
});

describe("exportWarnings", () => {
  it("warns of atlas bundles the importer would refuse", () => {
    const doc = project(4, 4, 128);
    const frames = (n: number) => Array.from({ length: n }, (_, i) => i % 128);
    const atlas = settingsFor(doc, { format: "atlas", columns: 16 });
    expect(exportWarnings(doc, frames(128), atlas)).toEqual([]);
    expect(exportWarnings(doc, frames(129), atlas).map((w) => w.key)).toEqual(["atlasImportWarning"]);
    const big = project(1024, 1024, 5);
    expect(exportWarnings(big, [0, 1, 2, 3], settingsFor(big, { format: "atlas", columns: 2 }))).toEqual([]);
    expect(exportWarnings(big, [0, 1, 2, 3, 4], settingsFor(big, { format: "atlas", columns: 5 })).map((w) => w.key)).toEqual(["atlasImportWarning"]);
  });

  it("tells what the exchange project loses", () => {
    const doc = project(1, 1, 2);
    doc.frames[1].durationMs = 120;
    doc.frames[0].cels[0][0] = 0x11223380;
    const keys = exportWarnings(doc, [], settingsFor(doc, { format: "piskel", piskelFps: 10 })).map((w) => w.key);
    expect(keys).toEqual(["piskelTimingWarning", "piskelAlphaWarning", "piskelLayersLoss"]);
    doc.layers[0].blendMode = "add";
    const flat = exportWarnings(doc, [], settingsFor(doc, { format: "piskel", piskelMode: "flatten", piskelFps: 10 })).map((w) => w.key);
    expect(flat).toEqual(["piskelTimingWarning", "piskelBlendUnsupported", "piskelAlphaWarning", "piskelFlattenLoss"]);
  });
});
