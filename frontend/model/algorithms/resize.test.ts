import { describe, expect, it } from "vitest";
import { createProject, type Project } from "../document";
import { anchorOffset, isValidResize, resizeCelPixels, resizeProject, type Anchor, type ResizeRequest } from "./resize";
import { celFromRows, celRows } from "./test-fixtures";

const palette = { ".": 0, a: 1, b: 2, c: 3, d: 4 };

describe("anchorOffset", () => {
  it.each([
    [10, 15, 0, 0], [10, 15, 1, 2], [10, 15, 2, 5],
    [10, 5, 0, 0], [10, 5, 1, -3], [10, 5, 2, -5],
  ])("from %i to %i with anchor %i is %i", (from, to, anchor, offset) => {
    expect(anchorOffset(from, to, anchor as Anchor)).toBe(offset);
  });
});

describe("resizeCelPixels", () => {
  const cel = celFromRows(["ab", "cd"], palette);
  it.each([
    { name: "scaling 2x2 to 3x3 repeats the first row and column", request: { mode: "scale", width: 3, height: 3 }, out: ["aab", "aab", "ccd"] },
    { name: "scaling 2x2 to 1x1 keeps the top-left pixel", request: { mode: "scale", width: 1, height: 1 }, out: ["a"] },
    { name: "scaling 2x2 to 4x2 doubles columns", request: { mode: "scale", width: 4, height: 2 }, out: ["aabb", "ccdd"] },
    { name: "a canvas resize pads around the offset", request: { mode: "canvas", width: 4, height: 3, offsetX: 1, offsetY: 1 }, out: ["....", ".ab.", ".cd."] },
    { name: "a canvas resize crops with a negative offset", request: { mode: "canvas", width: 2, height: 1, offsetX: -1, offsetY: -1 }, out: ["d."] },
    { name: "an offset past the new canvas leaves it empty", request: { mode: "canvas", width: 2, height: 2, offsetX: 2, offsetY: 0 }, out: ["..", ".."] },
  ] as Array<{ name: string; request: ResizeRequest; out: string[] }>)("$name", ({ request, out }) => {
    expect(celRows(resizeCelPixels(cel, 2, 2, request), request.width, palette)).toEqual(out);
  });
});

describe("isValidResize and resizeProject", () => {
  const project = (width: number, height: number, layers = 1, frames = 1): Project => {
    const doc = createProject(width, height);
    for (let i = 1; i < layers; i++) doc.layers.push({ ...doc.layers[0], id: `l${i}` });
    doc.frames = Array.from({ length: frames }, (_, f) => ({
      id: `f${f}`,
      durationMs: 100,
      cels: doc.layers.map(() => new Uint32Array(width * height)),
    }));
    return doc;
  };

  it.each([
    ["a scale to 1024x1024", { mode: "scale", width: 1024, height: 1024 }, true],
    ["a canvas resize with offsets of 1024", { mode: "canvas", width: 8, height: 8, offsetX: -1024, offsetY: 1024 }, true],
    ["a width of 0", { mode: "scale", width: 0, height: 8 }, false],
    ["a height of 1025", { mode: "scale", width: 8, height: 1025 }, false],
    ["a fractional width", { mode: "scale", width: 8.5, height: 8 }, false],
    ["an offset of 1025", { mode: "canvas", width: 8, height: 8, offsetX: 1025, offsetY: 0 }, false],
    ["a missing offset", { mode: "canvas", width: 8, height: 8, offsetX: 0 }, false],
    ["an unknown mode", { mode: "crop", width: 8, height: 8 }, false],
  ])("%s is %s on one layer and frame", (_name, request, valid) => {
    expect(isValidResize(project(4, 4), request as ResizeRequest)).toBe(valid);
  });

  it("refuses a resize past the document cell limit", () => {
    const doc = project(512, 512, 4, 1);
    expect(isValidResize(doc, { mode: "canvas", width: 1024, height: 1024, offsetX: 0, offsetY: 0 })).toBe(true);
    const tooMany = { mode: "canvas", width: 1024, height: 1025, offsetX: 0, offsetY: 0 } as const;
    expect(() => resizeProject(project(512, 512, 4, 1), { ...tooMany, height: 1024, width: 1025 })).toThrow(
      new Error("Invalid resize dimensions or capacity"),
    );
    const fiveLayers = project(4, 4, 5, 1);
    expect(() => resizeProject(fiveLayers, { mode: "canvas", width: 1024, height: 1024, offsetX: 0, offsetY: 0 })).toThrow(
      new Error("Invalid resize dimensions or capacity"),
    );
  });

  it("resizes every cel into a new document and leaves the old one alone", () => {
    const doc = project(2, 2, 2, 2);
    doc.tags = [{ id: "t", name: "walk", frameIds: ["f1"] }];
    doc.frames[1].cels[1].set([1, 2, 3, 4]);
    const resized = resizeProject(doc, { mode: "canvas", width: 3, height: 2, offsetX: 1, offsetY: 0 });
    expect([resized.width, resized.height, doc.width]).toEqual([3, 2, 2]);
    expect(Array.from(resized.frames[1].cels[1])).toEqual([0, 1, 2, 0, 3, 4]);
    expect(resized.frames.every((f) => f.cels.every((c) => c.length === 6))).toBe(true);
    expect(resized.tags).toEqual(doc.tags);
    expect(resized.tags![0].frameIds).not.toBe(doc.tags[0].frameIds);
    expect(resized.layers[0]).not.toBe(doc.layers[0]);
  });
});
