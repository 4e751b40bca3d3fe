import { describe, expect, it } from "vitest";
import {
  cloneProject,
  createProject,
  hexToPixel,
  newId,
  orderSequence,
  pixelToHex,
  pixelsToRgba,
  tagFrameIndices,
  tagSequence,
  type Project,
} from "./document";

function withTag(direction?: "forward" | "reverse" | "pingpong"): Project {
  const doc = createProject(2, 2);
  for (let i = 0; i < 3; i++) doc.frames.push({ id: `f${i + 1}`, durationMs: 100, cels: [new Uint32Array(4)] });
  doc.tags = [{ id: "t", name: "walk", frameIds: [doc.frames[3].id, doc.frames[1].id], ...(direction ? { direction } : {}) }];
  return doc;
}

describe("createProject", () => {
  it("gives a 32x32 Untitled document with one layer and one 100 ms frame by default", () => {
    const doc = createProject();
    expect(doc).toMatchObject({ format: "kadro", version: 5, name: "Untitled", width: 32, height: 32 });
    expect(Object.keys(doc.layers[0])).toEqual(["id", "name", "visible", "locked", "opacity"]);
    expect(doc.layers[0]).toMatchObject({ name: "", visible: true, locked: false, opacity: 1 });
    expect(doc.frames).toHaveLength(1);
    expect(doc.frames[0].durationMs).toBe(100);
    expect(doc.frames[0].cels[0]).toEqual(new Uint32Array(32 * 32));
    expect("tags" in doc).toBe(false);
  });

  it("accepts the largest canvas", () => {
    expect(createProject(1024, 1024).frames[0].cels[0].length).toBe(1024 * 1024);
  });

  it.each([[0, 1], [1025, 1], [1.5, 1], [1, 0], [1, Number.NaN]])("refuses %s x %s", (w, h) => {
    expect(() => createProject(w, h)).toThrow("Invalid document dimensions");
  });
});

describe("newId", () => {
  it("makes distinct version-4 UUID texts", () => {
    const a = newId();
    expect(a).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    expect(newId()).not.toBe(a);
  });
});

describe("colour helpers", () => {
  it.each([
    ["hexToPixel #a9e675", hexToPixel("#a9e675"), 0xa9e675ff],
    ["pixelToHex drops alpha", pixelToHex(0xa9e67500), "#a9e675"],
    ["pixelToHex pads with zeros", pixelToHex(0x000a0bff), "#000a0b"],
    ["pixelToHex of white", pixelToHex(0xffffffff), "#ffffff"],
  ])("%s", (_name, actual, expected) => {
    expect(actual).toBe(expected);
  });

  it("pixelsToRgba writes red, green, blue, alpha per pixel", () => {
    expect(Array.from(pixelsToRgba(new Uint32Array([0x11223344, 0xffffffff])))).toEqual([
      0x11, 0x22, 0x33, 0x44, 255, 255, 255, 255,
    ]);
  });
});

describe("tag sequences", () => {
  it("lists tag frames in frame order, not stored order", () => {
    expect(tagFrameIndices(withTag(), "t")).toEqual([1, 3]);
    expect(tagSequence(withTag("reverse"), "t")).toEqual([3, 1]);
  });

  it("plays every frame forward for an unknown or empty tag id", () => {
    expect(tagSequence(withTag("reverse"), "nope")).toEqual([0, 1, 2, 3]);
    expect(tagSequence(withTag("reverse"))).toEqual([0, 1, 2, 3]);
  });

  it.each([
    [[0, 1, 2, 3], "pingpong", [0, 1, 2, 3, 2, 1]],
    [[5], "pingpong", [5]],
    [[0, 1], "pingpong", [0, 1]],
    [[], "reverse", []],
    [[0, 4, 127], "forward", [0, 4, 127]],
  ])("orderSequence(%j, %s)", (indices, direction, expected) => {
    expect(orderSequence(indices, direction)).toEqual(expected);
  });

  it.each([
    [[2, 1], "forward"],
    [[0, 0], "forward"],
    [[-1], "forward"],
    [[128], "forward"],
    [[0.5], "forward"],
    [[0, 1], "sideways"],
    [Array.from({ length: 129 }, (_, i) => i), "forward"],
  ])("orderSequence refuses %j %s", (indices, direction) => {
    expect(() => orderSequence(indices, direction)).toThrow("Invalid animation sequence");
  });
});

describe("cloneProject", () => {
  it("copies deeply: changing the copy leaves the source as it was", () => {
    const source = withTag("pingpong");
    source.frames[0].cels[0][0] = 0x11223344;
    const copy = cloneProject(source);
    expect(copy).toEqual(source);
    copy.frames[0].cels[0][0] = 0;
    copy.layers[0].name = "changed";
    copy.tags![0].frameIds.push("x");
    expect(source.frames[0].cels[0][0]).toBe(0x11223344);
    expect(source.layers[0].name).toBe("");
    expect(source.tags![0].frameIds).toHaveLength(2);
  });

  it("keeps a document without tags without tags", () => {
    expect("tags" in cloneProject(createProject())).toBe(false);
  });
});
