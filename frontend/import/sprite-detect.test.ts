import { describe, expect, it } from "vitest";
import type { Raster, SliceCell } from "./raster";
import { detectSprites, isBackgroundPixel, orderBoxes, runSpriteDetect, type SpriteDetectOptions } from "./sprite-detect";

const OPAQUE = 0x102030ff;
const options = (patch: Partial<SpriteDetectOptions> = {}): SpriteDetectOptions => ({
  background: "alpha",
  color: 0,
  tolerance: 0,
  alpha: 0,
  minArea: 1,
  gap: 0,
  order: "row",
  ...patch,
});

/** A raster drawn from rows of text: "#" opaque, "." transparent, other letters as given. */
function draw(rows: string[], palette: Record<string, number> = {}): Raster {
  const width = rows[0].length;
  const pixels = new Uint32Array(width * rows.length);
  rows.forEach((row, y) => [...row].forEach((c, x) => (pixels[y * width + x] = c === "#" ? OPAQUE : c === "." ? 0 : palette[c])));
  return { name: "t", width, height: rows.length, pixels };
}

/** A transparent raster with filled rectangles. */
function boxes(width: number, height: number, rects: SliceCell[]): Raster {
  const pixels = new Uint32Array(width * height);
  for (const r of rects) for (let y = r.y; y < r.y + r.height; y++) pixels.fill(OPAQUE, y * width + r.x, y * width + r.x + r.width);
  return { name: "t", width, height, pixels };
}

describe("isBackgroundPixel", () => {
  it.each([
    ["alpha at the threshold", 0xff000010, options({ alpha: 16 }), true],
    ["alpha above the threshold", 0xff000011, options({ alpha: 16 }), false],
    ["colour match with tolerance 0", 0x11223380, options({ background: "color", color: 0x112233ff }), true],
    ["one step off with tolerance 0", 0x11223480, options({ background: "color", color: 0x112233ff }), false],
    ["within tolerance on the worst channel", 0x1b2233ff, options({ background: "color", color: 0x112233ff, tolerance: 10 }), true],
    ["colour ignored in alpha mode", 0x112233ff, options({ color: 0x112233ff }), false],
  ])("%s", (_what, pixel, opts, expected) => {
    expect(isBackgroundPixel(pixel >>> 0, opts)).toBe(expected);
  });
});

describe("detectSprites", () => {
  it("joins diagonal neighbours and keeps overlapping boxes apart without a gap", () => {
    const image = draw([
      "#.....",
      ".#....",
      "......",
      "..###.",
      "..#.#.",
      "..#..#",
      "...#..",
    ]);
    // (2,3)-(5,5) and the lone (3,6) touch diagonally at (2,5)-(3,6): one component.
    expect(detectSprites(image, options())).toEqual([
      { x: 0, y: 0, width: 2, height: 2 },
      { x: 2, y: 3, width: 4, height: 4 },
    ]);
    const overlapping = draw([
      "####.",
      "#....",
      "#.##.",
      "#.#..",
      "..#..",
    ]);
    expect(detectSprites(overlapping, options())).toHaveLength(2);
  });

  it.each([
    ["2 apart with gap 2", 5, 2, 1],
    ["3 apart with gap 2", 6, 2, 2],
  ])("merges boxes %s", (_what, second, gap, expected) => {
    const image = boxes(second + 3, 3, [
      { x: 0, y: 0, width: 3, height: 3 },
      { x: second, y: 0, width: 3, height: 3 },
    ]);
    expect(detectSprites(image, options({ gap }))).toHaveLength(expected);
  });

  it("merges boxes that touch or overlap once merging is on", () => {
    // The lone pixel is no neighbour of the L, but lies inside its box.
    const image = draw(["###", "#..", "#.#"]);
    expect(detectSprites(image, options({ gap: 0 }))).toHaveLength(2);
    expect(detectSprites(image, options({ gap: 1 }))).toEqual([{ x: 0, y: 0, width: 3, height: 3 }]);
  });

  it("merges into the union rectangle in the order of each group's first box", () => {
    const image = boxes(30, 10, [
      { x: 20, y: 0, width: 2, height: 2 },
      { x: 0, y: 5, width: 2, height: 2 },
      { x: 3, y: 5, width: 2, height: 3 },
    ]);
    expect(detectSprites(image, options({ gap: 1 }))).toEqual([
      { x: 20, y: 0, width: 2, height: 2 },
      { x: 0, y: 5, width: 5, height: 3 },
    ]);
  });

  it("drops components smaller than the minimum area", () => {
    const image = draw(["#...##", "......"]);
    expect(detectSprites(image, options({ minArea: 2 }))).toEqual([{ x: 4, y: 0, width: 2, height: 1 }]);
    expect(detectSprites(image, options({ minArea: 1 }))).toHaveLength(2);
  });

  it("treats exact colour matches and low alpha as background on a colour sheet", () => {
    const image = draw(["bbbbb", "b#bxb", "bbbbb"], { b: 0x336699ff, x: 0x33669a04 });
    expect(detectSprites(image, options({ background: "color", color: 0x336699ff, alpha: 4 }))).toEqual([{ x: 1, y: 1, width: 1, height: 1 }]);
    expect(detectSprites(image, options({ background: "color", color: 0x336699ff, alpha: 3 }))).toHaveLength(2);
  });

  it("answers nothing for a fully transparent image", () => {
    expect(detectSprites({ name: "t", width: 64, height: 64, pixels: new Uint32Array(64 * 64) }, options())).toEqual([]);
  });

  it("refuses more than 2,048 components and more than 512 boxes", () => {
    const noisy = { name: "t", width: 4098, height: 2, pixels: new Uint32Array(4098 * 2) };
    for (let i = 0; i < 2049; i++) noisy.pixels[i * 2] = OPAQUE;
    expect(() => detectSprites(noisy, options())).toThrow("spriteDetectNoisy");
    const many = { name: "t", width: 1026, height: 1, pixels: new Uint32Array(1026) };
    for (let i = 0; i < 513; i++) many.pixels[i * 2] = OPAQUE;
    expect(() => detectSprites(many, options())).toThrow("spriteDetectNoisy");
  });

  it("succeeds with 600 sprites that the gap merges into 300 groups", () => {
    const rects: SliceCell[] = [];
    for (let i = 0; i < 300; i++) {
      const x = (i % 30) * 10;
      const y = Math.floor(i / 30) * 10;
      rects.push({ x, y, width: 2, height: 2 }, { x: x + 3, y, width: 2, height: 2 });
    }
    expect(detectSprites(boxes(300, 100, rects), options({ gap: 1 }))).toHaveLength(300);
  });

  it.each<[string, Partial<SpriteDetectOptions>]>([
    ["tolerance 129", { tolerance: 129 }],
    ["alpha 255", { alpha: 255 }],
    ["minArea 0", { minArea: 0 }],
    ["gap 33", { gap: 33 }],
    ["a fractional gap", { gap: 1.5 }],
    ["an unknown background", { background: "white" as "alpha" }],
    ["a colour above 32 bits", { color: 2 ** 32 }],
    ["an unknown order", { order: "spiral" as "row" }],
  ])("refuses %s", (_what, patch) => {
    expect(() => detectSprites(draw(["#"]), options(patch))).toThrow("spriteDetectInvalid");
  });

  it("checks the raster first", () => {
    expect(() => detectSprites({ name: "t", width: 2, height: 2, pixels: new Uint32Array(3) }, options({ gap: 99 }))).toThrow("Invalid raster dimensions");
  });
});

describe("orderBoxes", () => {
  it("reads boxes that overlap by half a line as one line, left to right", () => {
    const result = orderBoxes(
      [
        { x: 0, y: 40, width: 5, height: 10 },
        { x: 20, y: 0, width: 5, height: 10 },
        { x: 5, y: 4, width: 5, height: 10 },
      ],
      "row",
    );
    expect(result.map((box) => [box.x, box.y])).toEqual([[5, 4], [20, 0], [0, 40]]);
  });

  it("reads columns top to bottom in column order", () => {
    const result = orderBoxes(
      [
        { x: 10, y: 0, width: 4, height: 4 },
        { x: 0, y: 10, width: 4, height: 4 },
        { x: 1, y: 0, width: 4, height: 4 },
      ],
      "column",
    );
    expect(result.map((box) => [box.x, box.y])).toEqual([[1, 0], [0, 10], [10, 0]]);
  });

  it("starts a new line when the overlap is below half the smaller box", () => {
    const result = orderBoxes(
      [
        { x: 10, y: 0, width: 4, height: 10 },
        { x: 0, y: 6, width: 4, height: 10 },
      ],
      "row",
    );
    expect(result.map((box) => box.x)).toEqual([10, 0]);
  });
});

describe("runSpriteDetect", () => {
  it("fails at once on an aborted signal and detects on the page without workers", async () => {
    const controller = new AbortController();
    controller.abort();
    await expect(runSpriteDetect(draw(["#"]), options(), controller.signal)).rejects.toBeTruthy();
    await expect(runSpriteDetect(draw(["#."]), options())).resolves.toEqual([{ x: 0, y: 0, width: 1, height: 1 }]);
  });
});
