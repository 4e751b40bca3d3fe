import { describe, expect, it } from "vitest";
import { transformCel, type CelTransformKind } from "./cel-transform";
import { celFromRows, celRows } from "./test-fixtures";

const palette = { ".": 0, a: 1, b: 2, c: 3, d: 4, e: 5, f: 6, g: 7, h: 8, i: 9 };
const run = (rows: string[], kind: CelTransformKind) =>
  celRows(transformCel(celFromRows(rows, palette), rows[0].length, rows.length, kind), rows[0].length, palette);

describe("transformCel", () => {
  it.each([
    { kind: "flipX", rows: ["abc", "def"], out: ["cba", "fed"] },
    { kind: "flipY", rows: ["abc", "def"], out: ["def", "abc"] },
    { kind: "rotateCW", rows: ["abc", "def", "ghi"], out: ["gda", "heb", "ifc"] },
    { kind: "rotateCCW", rows: ["abc", "def", "ghi"], out: ["cfi", "beh", "adg"] },
    // An oblong cel keeps its size: only the two middle columns receive pixels.
    { kind: "rotateCW", rows: ["abcd", "efgh"], out: [".fb.", ".gc."] },
    { kind: "rotateCCW", rows: ["abcd", "efgh"], out: [".cg.", ".bf."] },
    { kind: "rotateCW", rows: ["ab", "cd", "ef", "gh"], out: ["..", "ec", "fd", ".."] },
    { kind: "rotateCW", rows: ["abc"], out: [".b."] },
  ] as Array<{ kind: CelTransformKind; rows: string[]; out: string[] }>)("$kind of $rows", ({ kind, rows, out }) => {
    expect(run(rows, kind)).toEqual(out);
  });

  it("turns a square cel back to itself after four clockwise turns", () => {
    const pixels = Uint32Array.from({ length: 25 }, (_, i) => i + 1);
    let turned: Uint32Array = pixels;
    for (let k = 0; k < 4; k++) turned = transformCel(turned, 5, 5, "rotateCW");
    expect(turned).toEqual(pixels);
    expect(transformCel(transformCel(pixels, 5, 5, "rotateCW"), 5, 5, "rotateCCW")).toEqual(pixels);
  });

  it.each([
    ["an unknown kind", "rotate", 2, 1, 2],
    ["a zero height", "flipX", 2, 0, 0],
    ["a wrong pixel count", "flipX", 2, 1, 3],
  ])('refuses %s with "Invalid canvas transform"', (_name, kind, w, h, length) => {
    expect(() => transformCel(new Uint32Array(length), w, h, kind as CelTransformKind)).toThrow(
      new Error("Invalid canvas transform"),
    );
  });
});
