import { describe, expect, it } from "vitest";
import { createProject, type Project } from "../model/document";
import { composeAtlas, layoutAtlas } from "./atlas-layout";

function project(width: number, height: number, frames: number): Project {
  const doc = createProject(width, height, "Hero");
  for (let i = 1; i < frames; i++) doc.frames.push({ ...doc.frames[0], id: `f${i}`, cels: [new Uint32Array(width * height)], durationMs: 100 + i });
  return doc;
}

const options = { columns: 1, scale: 1, padding: 0, spacing: 0 };

describe("layoutAtlas", () => {
  it("places cells with padding and spacing", () => {
    const layout = layoutAtlas(project(16, 16, 4), [0, 1, 2, 3], { columns: 3, scale: 1, padding: 2, spacing: 1 });
    expect([layout.width, layout.height]).toEqual([54, 37]);
    expect(layout.frames[3]).toEqual({ sourceIndex: 3, x: 2, y: 19, width: 16, height: 16, durationMs: 103 });
  });

  it("limits the sheet", () => {
    expect(layoutAtlas(project(1024, 1024, 1), [0], { ...options, scale: 2 }).width).toBe(2048);
    expect(() => layoutAtlas(project(1024, 1024, 1), [0], { ...options, scale: 3 })).toThrow("atlasTooLarge");
  });

  it.each([
    ["no index", [], options],
    ["255 indices", new Array(255).fill(0), options],
    ["an index past the frames", [1], options],
    ["columns 0", [0], { ...options, columns: 0 }],
    ["more columns than cells", [0], { ...options, columns: 2 }],
    ["scale 9", [0], { ...options, scale: 9 }],
    ["padding 33", [0], { ...options, padding: 33 }],
  ])("refuses %s", (_what, indices, opts) => {
    expect(() => layoutAtlas(project(4, 4, 1), indices, opts)).toThrow("atlasInvalid");
  });
});

describe("composeAtlas", () => {
  it("enlarges each frame by whole pixels and leaves the rest transparent", () => {
    const doc = project(2, 1, 2);
    doc.frames[0].cels[0].set([0xff0000ff, 0x00ff00ff]);
    doc.frames[1].cels[0].set([0x0000ffff, 0]);
    const atlas = composeAtlas(doc, [0, 1, 1], { columns: 2, scale: 2, padding: 0, spacing: 1 });
    expect([atlas.width, atlas.height]).toEqual([9, 5]);
    expect(atlas.raster.name).toBe("Hero-spritesheet");
    const at = (x: number, y: number) => atlas.raster.pixels[y * atlas.width + x];
    expect([at(0, 0), at(1, 1), at(2, 0), at(3, 1)]).toEqual([0xff0000ff, 0xff0000ff, 0x00ff00ff, 0x00ff00ff]);
    expect(at(4, 0)).toBe(0);
    expect([at(5, 0), at(6, 1), at(0, 3), at(1, 4)]).toEqual([0x0000ffff, 0x0000ffff, 0x0000ffff, 0x0000ffff]);
    expect(at(8, 4)).toBe(0);
  });
});
