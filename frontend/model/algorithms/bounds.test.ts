import { describe, expect, it } from "vitest";
import { createProject } from "../document";
import { celBounds, centerOffset, contentBounds } from "./bounds";
import { celFromRows } from "./test-fixtures";

const palette = { ".": 0, ",": 0xffffff00, o: 0xff0000ff, h: 0x00ff0001 };

describe("celBounds", () => {
  it.each([
    { rows: ["....", "....."], out: null },
    { rows: [",,,,", ",,,,"], out: null },
    { rows: ["....", ".o..", "...h"], out: { x: 1, y: 1, right: 3, bottom: 2 } },
    { rows: ["o...", "....", "...."], out: { x: 0, y: 0, right: 0, bottom: 0 } },
  ])("of $rows", ({ rows, out }) => {
    const width = rows[0].length;
    expect(celBounds(celFromRows(rows.map((r) => r.slice(0, width)), palette), width)).toEqual(out);
  });
});

describe("centerOffset", () => {
  it.each([
    [{ x: 0, y: 0, right: 1, bottom: 1 }, 6, 6, { x: 2, y: 2 }],
    // An odd remainder leaves the extra pixel on the right and at the bottom.
    [{ x: 0, y: 4, right: 1, bottom: 4 }, 5, 6, { x: 1, y: -2 }],
    [{ x: 2, y: 2, right: 3, bottom: 3 }, 6, 6, { x: 0, y: 0 }],
  ])("of %o in %ix%i", (bounds, w, h, out) => {
    expect(centerOffset(bounds, w, h)).toEqual(out);
  });
});

describe("contentBounds", () => {
  it("spans every cel of every frame and layer, hidden and locked ones included", () => {
    const doc = createProject(8, 6);
    expect(contentBounds(doc)).toBeNull();
    doc.layers.push({ id: "hidden", name: "", visible: false, locked: true, opacity: 1 });
    doc.frames[0].cels.push(new Uint32Array(48));
    doc.frames.push({ id: "second", durationMs: 100, cels: [new Uint32Array(48), new Uint32Array(48)] });
    doc.frames[0].cels[1][1 * 8 + 6] = 0xff;
    doc.frames[1].cels[0][4 * 8 + 2] = 0x01;
    doc.frames[1].cels[0][5 * 8 + 7] = 0x12345600;
    expect(contentBounds(doc)).toEqual({ x: 2, y: 1, width: 5, height: 4 });
  });
});
